#include "u_ConsoleAppRunner.h"

#include "u_Handle.h"
#include "u_HexDigits.h"
#include "u_OutputChunker.h"
#include "u_PipeReader.h"
#include "u_ProgramStart.h"
#include "u_RunPacing.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <random>
#include <utility>

namespace {

const wchar_t OutputLostText[] = L"Not enough memory to keep all of the program's output: what could not be kept "
                                 L"was read and dropped, and the program ran to its end.";

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A pipe of 1 MiB read 1 MiB at a time keeps a fast writer from waiting on the reads; more is slower
// under Wine, whose server goes through the pipe's queue on every write.
constexpr DWORD PipeSize = 1024 * 1024;
// Output read ahead of the sink; past it, the pipe holds the program back. Beside the log's text, it
// is what Pellwick's memory may hold of a program that writes faster than the log takes it.
constexpr size_t QueueBound = 16 * 1024 * 1024;
// The most handed to the sink at once, so that the idle callback is never kept waiting long. Its text
// stays below the 512 KiB from which the heap gives a block pages of its own, to be faulted in anew on
// every pass.
constexpr size_t DeliverySize = 128 * 1024;
// A line longer than this goes out without waiting for its end.
constexpr size_t LongestHeldLine = 65536;
constexpr milliseconds OpenTextDelay{100};
// What Run answers when the idle callback stopped it before the child ended, so that no exit code
// was read (the child goes on running).
constexpr unsigned long StoppedExitCode = 0xFFFF;

std::wstring UniquePipeName()
{
    std::random_device entropy;
    const unsigned long long nonce = (static_cast<unsigned long long>(entropy()) << 32) | entropy();
    return L"\\\\.\\PIPE\\ConsoleApp-" + std::to_wstring(GetCurrentProcessId()) + L'-' + HexDigits(nonce, 16);
}

DWORD MillisecondsUntil(Clock::time_point when, Clock::time_point now)
{
    return static_cast<DWORD>(std::clamp<long long>(
        std::chrono::duration_cast<milliseconds>(when - now).count() + 1, 0, RunPacing::Slice.count()));
}

} // namespace

TConsoleAppRunner::TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle)
    : FQuiet(AQuiet), FOnOutput(std::move(AOnOutput)), FOnIdle(std::move(AOnIdle))
{
}

// The output of one run on its way from the reader to the sink.
struct TConsoleAppRunner::TRelay {
    TRelay(TPipeReader& reader, std::wstring echo) : Reader(reader), Echo(std::move(echo)) {}

    TPipeReader& Reader;
    // The echo line, sent once the program has started; empty for a quiet runner.
    std::wstring Echo;
    bool Started = false;
    TOutputChunker Chunker;
    // The bytes and the text of the last pass. Their storage goes from pass to pass, and with the run:
    // blocks freed each pass would have their pages faulted in anew the next.
    std::string Bytes;
    std::wstring Lines;
    // Since when the text of a line not yet ended has waited.
    std::optional<Clock::time_point> OpenSince;
    // The first failure of the sink or the chunker, raised once the run is over.
    std::exception_ptr CallerFailure;
};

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
        RaiseLastRunnerError(L"CreateNamedPipe Fail! ");
    THandle ourEnd(CreateFileW(FPipeName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr));
    if (!ourEnd.IsOpen())
        RaiseLastRunnerError(L"CreateFile Fail! ");

    // The program starts on the reader's thread, which the start holds up for a while (under Wine, until
    // the program runs); the caller's thread meanwhile goes on serving its messages.
    TPipeReader reader(std::move(ourEnd), QueueBound, PipeSize, [&] {
        THandle process = StartProgram(ExeName, Params, WorkDir, toolEnd.Get());
        // From here only the program and its descendants hold the writing end: once they have all
        // closed it, the output has ended.
        toolEnd.Reset();
        return process;
    });
    TRelay relay(reader, FQuiet ? L"" : L">> " + ExeName + L" " + Params + L" [" + WorkDir + L"]\r\n");
    TRunPacing pacing(reader, FOnIdle ? std::function<bool()>([this] { return FOnIdle(*this); }) : nullptr,
                      [this, &relay] { return Deliver(relay); });
    // Stopped meanwhile, the run still ends only once the program has started, as the echo says.
    bool goOn = true;
    while (goOn && !pacing.Wait(reader.StartedEvent(), static_cast<DWORD>(RunPacing::Slice.count())))
        goOn = pacing.Idle();
    if (!goOn)
        WaitForSingleObject(reader.StartedEvent(), INFINITE);
    Started(relay);
    const HANDLE process = reader.Process();

    DWORD exitCode = StoppedExitCode;
    if (goOn && Relay(process, relay, pacing)) {
        if (!GetExitCodeProcess(process, &exitCode))
            throw EConsoleAppRunner(L"GetExitCodeProcess Fail!");
        if (!FQuiet)
            Hand(relay, L"<< ExitCode = " + std::to_wstring(exitCode) + L"\r\n", TOutputKind::OwnLine);
    }
    // Memory that ran short, on either side, is told in words: what was lost, and that the program
    // was not cut short.
    try {
        if (relay.CallerFailure)
            std::rethrow_exception(relay.CallerFailure);
    } catch (const std::bad_alloc&) {
        throw EConsoleAppRunner(OutputLostText);
    }
    if (reader.Lost())
        throw EConsoleAppRunner(OutputLostText);
    return exitCode;
}

bool TConsoleAppRunner::Relay(HANDLE process, TRelay& relay, TRunPacing& pacing)
{
    TPipeReader& reader = relay.Reader;
    size_t taken = 0;
    Clock::time_point passStart = Clock::now();
    for (;;) {
        // Once the reading has ended, all there is to come is queued: nothing gathers by waiting.
        if (taken > 0 && taken < DeliverySize && !reader.Ended())
            pacing.Wait(nullptr, MillisecondsUntil(passStart + RunPacing::Pace, Clock::now()));
        const DWORD waitMs = relay.OpenSince ? MillisecondsUntil(*relay.OpenSince + OpenTextDelay, Clock::now())
                                             : static_cast<DWORD>(RunPacing::Slice.count());
        // The reading ends with the program, or earlier when the program closed its output and goes
        // on working: its end is then all there is left to wait for.
        pacing.Wait(reader.Ended() ? process : reader.ReadyEvent(), waitMs);
        passStart = Clock::now();
        taken = pacing.Deliver();
        if (reader.Ended() && WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            break;
        if (!pacing.Idle())
            return false;
    }
    if (!relay.CallerFailure) {
        try {
            Hand(relay, relay.Chunker.Finish(), TOutputKind::Program);
        } catch (...) {
            Failed(relay, std::current_exception());
        }
    }
    return true;
}

bool TConsoleAppRunner::Started(TRelay& relay)
{
    if (relay.Started)
        return true;
    if (WaitForSingleObject(relay.Reader.StartedEvent(), 0) != WAIT_OBJECT_0)
        return false;
    relay.Reader.Process();
    relay.Started = true;
    if (!relay.Echo.empty())
        Hand(relay, relay.Echo, TOutputKind::OwnLine);
    return true;
}

size_t TConsoleAppRunner::Deliver(TRelay& relay)
{
    if (!Started(relay))
        return 0;

    // Once the caller's side has failed, the output is dropped where it waits, with nothing allocated:
    // memory may be what failed.
    if (relay.CallerFailure)
        return relay.Reader.Discard(DeliverySize);
    try {
        relay.Bytes = relay.Reader.Take(DeliverySize, std::move(relay.Bytes));
    } catch (const std::bad_alloc&) {
        Failed(relay, std::current_exception());
        return relay.Reader.Discard(DeliverySize);
    }
    try {
        HandOn(relay, relay.Bytes);
    } catch (...) {
        Failed(relay, std::current_exception());
    }
    return relay.Bytes.size();
}

void TConsoleAppRunner::HandOn(TRelay& relay, const std::string& bytes)
{
    if (!bytes.empty()) {
        relay.Chunker.Add(bytes);
        relay.Lines = relay.Chunker.TakeLines(std::move(relay.Lines));
        if (!relay.Lines.empty()) {
            Hand(relay, relay.Lines, TOutputKind::Program);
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
        relay.Lines = relay.Chunker.TakeOpenText(std::move(relay.Lines));
        Hand(relay, relay.Lines, TOutputKind::Program);
        relay.OpenSince.reset();
    }
}

void TConsoleAppRunner::Hand(TRelay& relay, const std::wstring& text, TOutputKind kind)
{
    if (!FOnOutput || text.empty() || (kind == TOutputKind::Program && relay.CallerFailure))
        return;
    // A sink that fails neither ends the run nor holds the program up: its first failure is raised
    // after the run.
    try {
        const TPipeReader::TBusy busy(relay.Reader);
        if (!FOnOutput(*this, text, kind) && kind == TOutputKind::Program)
            relay.Chunker.DropLine();
    } catch (...) {
        Failed(relay, std::current_exception());
    }
}

void TConsoleAppRunner::Failed(TRelay& relay, std::exception_ptr failure)
{
    if (!relay.CallerFailure)
        relay.CallerFailure = std::move(failure);
    relay.OpenSince.reset();
}
