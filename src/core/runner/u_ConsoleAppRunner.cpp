#include "u_ConsoleAppRunner.h"

#include "u_Handle.h"
#include "u_OutputChunker.h"
#include "u_PipeReader.h"
#include "u_SystemText.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <random>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr DWORD PipeSize = 16384;
// Output read ahead of the sink; past it, the pipe holds the program back.
constexpr size_t QueueBound = 64 * 1024 * 1024;
// Once the program has ended, its last writes still sit in the pipe: they are read past the bound.
constexpr size_t LastOutputAllowance = 4 * PipeSize;
// The most handed to the sink at once, so that the idle callback is never kept waiting long.
constexpr size_t DeliverySize = 256 * 1024;
// A line longer than this goes out without waiting for its end.
constexpr size_t LongestHeldLine = 65536;
constexpr milliseconds Slice{50};
// While output flows, the caller's thread takes it in passes this far apart at least: each pass
// costs it an idle call, and the output gathers meanwhile.
constexpr milliseconds Pace{10};
constexpr milliseconds OpenTextDelay{100};
constexpr milliseconds DrainAfterExit{1000};
// What Run answers when the idle callback stopped it before the child ended, so that no exit code
// was read (the child goes on running): 0xFFFF.
constexpr unsigned long StoppedExitCode = 0xFFFF;

std::wstring UniquePipeName()
{
    std::random_device entropy;
    const unsigned long long nonce = (static_cast<unsigned long long>(entropy()) << 32) | entropy();
    wchar_t hex[17];
    for (int i = 0; i < 16; ++i)
        hex[i] = L"0123456789abcdef"[(nonce >> (60 - 4 * i)) & 0xF];
    hex[16] = L'\0';
    return L"\\\\.\\PIPE\\ConsoleApp-" + std::to_wstring(GetCurrentProcessId()) + L'-' + hex;
}

[[noreturn]] void RaiseLastError(const wchar_t* what, std::wstring_view subject = {})
{
    throw EConsoleAppRunner(what + SystemErrorText(GetLastError(), subject));
}

DWORD MillisecondsUntil(Clock::time_point when, Clock::time_point now)
{
    return static_cast<DWORD>(std::clamp<long long>(
        std::chrono::duration_cast<milliseconds>(when - now).count() + 1, 0, Slice.count()));
}

} // namespace

TInterfacePtr<TConsoleAppRunner> TConsoleAppRunner::Create(bool AQuiet, TConsoleOutputEvent AOnOutput,
                                                           TConsoleIdleEvent AOnIdle)
{
    return TInterfacePtr<TConsoleAppRunner>::Adopt(
        new TConsoleAppRunner(AQuiet, std::move(AOnOutput), std::move(AOnIdle)));
}

TConsoleAppRunner::TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle)
    : FQuiet(AQuiet), FOnOutput(std::move(AOnOutput)), FOnIdle(std::move(AOnIdle))
{
}

unsigned long TConsoleAppRunner::Run(const std::wstring& ExeName, const std::wstring& Params,
                                     const std::wstring& WorkDir)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};

    // One instance under a name of this run's own: no other process can serve it or listen in, and
    // nothing written into an earlier run's pipe can come out of this one.
    FPipeName = UniquePipeName();
    THandle toolEnd(CreateNamedPipeW(FPipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                     1, PipeSize, PipeSize, 5000, &inheritable));
    if (!toolEnd.IsOpen())
        RaiseLastError(L"CreateNamedPipe Fail! ");
    THandle ourEnd(CreateFileW(FPipeName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr));
    if (!ourEnd.IsOpen())
        RaiseLastError(L"CreateFile Fail! ");

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = toolEnd.Get();
    startup.hStdError = toolEnd.Get();

    std::wstring commandLine = L"\"" + ExeName + L"\" " + Params;
    PROCESS_INFORMATION started{};
    // The program's own process and thread handles are for this run alone: no other child inherits them.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                        nullptr, WorkDir.empty() ? nullptr : WorkDir.c_str(), &startup, &started))
        RaiseLastError(L"CreateProcess Fail! ", ExeName);
    const THandle process(started.hProcess);
    const THandle thread(started.hThread);
    // From here only the program and its descendants hold the writing end: once they have all
    // closed it, the output has ended.
    toolEnd.Reset();
    TPipeReader reader(std::move(ourEnd), QueueBound);

    if (!FQuiet)
        Output(L">> " + ExeName + L" " + Params + L" [" + WorkDir + L"]\r\n");
    if (!Relay(process.Get(), reader))
        return StoppedExitCode;

    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.Get(), &exitCode))
        throw EConsoleAppRunner(L"GetExitCodeProcess Fail!");
    if (!FQuiet)
        Output(L"<< ExitCode = " + std::to_wstring(exitCode) + L"\r\n");
    return exitCode;
}

// The output of one run on its way from the reader to the sink.
struct TConsoleAppRunner::TRelay {
    explicit TRelay(TPipeReader& reader) : Reader(reader) {}

    TPipeReader& Reader;
    TOutputChunker Chunker;
    // Since when the text of a line not yet ended has waited.
    std::optional<Clock::time_point> OpenSince;
    // A failure of the sink while it was called from the delivery timer.
    std::exception_ptr Failure;
    // The caller is in its idle callback.
    bool Away = false;
    bool Delivering = false;
};

namespace {

// Sets a flag for as long as it lives.
class TFlagged {
public:
    explicit TFlagged(bool& flag) : FFlag(flag) { FFlag = true; }
    TFlagged(const TFlagged&) = delete;
    TFlagged& operator=(const TFlagged&) = delete;
    ~TFlagged() { FFlag = false; }

private:
    bool& FFlag;
};

} // namespace

// While the caller is away in its idle callback, and a dialog, a menu or a move of the window runs
// a modal loop there, a timer on the caller's thread goes on handing the output to the sink. It
// lives for the whole run: setting a timer for each idle call would cost two system calls a pass.
class TConsoleAppRunner::TDeliveryTimer {
public:
    TDeliveryTimer(TConsoleAppRunner& runner, TRelay& relay)
        : FOuterRunner(std::exchange(TimedRunner, &runner)), FOuterRelay(std::exchange(TimedRelay, &relay)),
          FTimer(SetTimer(nullptr, 0, static_cast<UINT>(Slice.count()), Deliver))
    {
    }
    TDeliveryTimer(const TDeliveryTimer&) = delete;
    TDeliveryTimer& operator=(const TDeliveryTimer&) = delete;
    ~TDeliveryTimer()
    {
        if (FTimer)
            KillTimer(nullptr, FTimer);
        TimedRunner = FOuterRunner;
        TimedRelay = FOuterRelay;
    }

private:
    static void CALLBACK Deliver(HWND, UINT, UINT_PTR, DWORD)
    {
        TRelay* relay = TimedRelay;
        if (!relay || !relay->Away || relay->Delivering || relay->Failure)
            return;
        // Nothing may leave a timer procedure; the run raises it once the idle callback is back.
        try {
            TimedRunner->Deliver(*relay);
        } catch (...) {
            relay->Failure = std::current_exception();
        }
    }

    // The run whose output the delivery timer of this thread hands on.
    static inline thread_local TConsoleAppRunner* TimedRunner = nullptr;
    static inline thread_local TRelay* TimedRelay = nullptr;

    TConsoleAppRunner* FOuterRunner;
    TRelay* FOuterRelay;
    UINT_PTR FTimer;
};

bool TConsoleAppRunner::Relay(HANDLE process, TPipeReader& reader)
{
    TRelay relay(reader);
    const TDeliveryTimer timer(*this, relay);
    std::optional<Clock::time_point> exitedAt;
    Clock::time_point sliceStart;
    unsigned long long readBySliceStart = 0;
    bool reading = true;
    size_t taken = 0;
    Clock::time_point passStart = Clock::now();
    for (;;) {
        if (taken > 0 && taken < DeliverySize)
            Sleep(MillisecondsUntil(passStart + Pace, Clock::now()));
        const DWORD waitMs = relay.OpenSince ? MillisecondsUntil(*relay.OpenSince + OpenTextDelay, Clock::now())
                                             : static_cast<DWORD>(Slice.count());
        if (reader.Ended()) {
            // The output is over but perhaps not the program, which may have closed its output early:
            // its end is all there is left to wait for.
            WaitForSingleObject(process, waitMs);
        } else {
            const HANDLE waits[] = {reader.ReadyEvent(), process};
            WaitForMultipleObjects(exitedAt ? 1 : 2, waits, FALSE, waitMs);
        }
        passStart = Clock::now();
        taken = Deliver(relay);

        if (reader.Ended() && WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            break;
        // The program's end bounds the run, not its descendants': they may hold the pipe open for ever.
        const auto now = Clock::now();
        if (!exitedAt) {
            if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
                exitedAt = sliceStart = now;
                readBySliceStart = reader.BytesRead();
                reader.RaiseBound(LastOutputAllowance);
            }
        } else if (reading && now - sliceStart >= Slice) {
            const unsigned long long read = reader.BytesRead();
            if (read == readBySliceStart || now - *exitedAt >= DrainAfterExit) {
                reader.Stop();
                reading = false;
            }
            readBySliceStart = read;
            sliceStart = now;
        }

        bool goOn = true;
        {
            const TFlagged away(relay.Away);
            goOn = KeepGoing();
        }
        if (relay.Failure)
            std::rethrow_exception(relay.Failure);
        if (!goOn)
            return false;
    }
    Output(relay.Chunker.Finish());
    return true;
}

size_t TConsoleAppRunner::Deliver(TRelay& relay)
{
    const TFlagged delivering(relay.Delivering);

    const std::string bytes = relay.Reader.Take(DeliverySize);
    if (!bytes.empty()) {
        relay.Chunker.Add(bytes);
        if (const std::wstring lines = relay.Chunker.TakeLines(); !lines.empty()) {
            Output(lines);
            relay.OpenSince.reset();
        }
    }
    const auto now = Clock::now();
    if (!relay.Chunker.HasOpenText())
        relay.OpenSince.reset();
    else if (!relay.OpenSince)
        relay.OpenSince = now;
    if (relay.OpenSince &&
        (now - *relay.OpenSince >= OpenTextDelay || relay.Chunker.Pending() >= LongestHeldLine)) {
        Output(relay.Chunker.TakeOpenText());
        relay.OpenSince.reset();
    }
    return bytes.size();
}

void TConsoleAppRunner::Output(const std::wstring& text)
{
    if (FOnOutput && !text.empty())
        FOnOutput(*this, text);
}

bool TConsoleAppRunner::KeepGoing()
{
    return !FOnIdle || FOnIdle(*this);
}
