#include "u_ConsoleAppRunner.h"

#include "u_SystemText.h"
#include "u_TextCodec.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr DWORD ReadSliceMs = 50;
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

[[noreturn]] void RaiseLastError(const wchar_t* what)
{
    throw EConsoleAppRunner(what + SystemErrorText(GetLastError()));
}

// Folds every CR CR LF into CR LF, in one pass from left to right.
void MendLineBreaks(std::string& text)
{
    size_t write = text.find("\r\r\n");
    if (write == std::string::npos)
        return;
    for (size_t read = write; read < text.size(); ++read) {
        if (text[read] == '\r' && read + 2 < text.size() && text[read + 1] == '\r' && text[read + 2] == '\n')
            continue;
        text[write++] = text[read];
    }
    text.resize(write);
}

} // namespace

// Cancels a read left pending when a run leaves by an exception; its bytes are dropped with the run.
class TConsoleAppRunner::TPendingReadGuard {
public:
    explicit TPendingReadGuard(TConsoleAppRunner& runner) : FRunner(runner) {}
    TPendingReadGuard(const TPendingReadGuard&) = delete;
    TPendingReadGuard& operator=(const TPendingReadGuard&) = delete;
    ~TPendingReadGuard()
    {
        FRunner.CancelPendingRead();
        FRunner.FHeld.clear();
    }

private:
    TConsoleAppRunner& FRunner;
};

TInterfacePtr<TConsoleAppRunner> TConsoleAppRunner::Create(bool AQuiet, TConsoleOutputEvent AOnOutput,
                                                           TConsoleIdleEvent AOnIdle)
{
    return TInterfacePtr<TConsoleAppRunner>::Adopt(
        new TConsoleAppRunner(AQuiet, std::move(AOnOutput), std::move(AOnIdle)));
}

TConsoleAppRunner::TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle)
    : FQuiet(AQuiet), FOnOutput(std::move(AOnOutput)), FOnIdle(std::move(AOnIdle))
{
    CreatePipe();
}

TConsoleAppRunner::~TConsoleAppRunner()
{
    ClosePipe();
}

HRESULT STDMETHODCALLTYPE TConsoleAppRunner::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConsoleAppRunner)) {
        *object = static_cast<IConsoleAppRunner*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TConsoleAppRunner::AddRef()
{
    return ++FRefCount;
}

ULONG STDMETHODCALLTYPE TConsoleAppRunner::Release()
{
    const ULONG remaining = --FRefCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

void TConsoleAppRunner::CreatePipe()
{
    FSecurityAttributes.nLength = sizeof(FSecurityAttributes);
    FSecurityAttributes.lpSecurityDescriptor = nullptr;
    FSecurityAttributes.bInheritHandle = TRUE;

    // One instance under a name of this runner's own: no other process can serve it or listen in.
    // The child's end is synchronous; only the runner's own end reads overlapped.
    FPipeName = UniquePipeName();
    FPipeServer.Reset(CreateNamedPipeW(FPipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                       1, ReadSize, ReadSize, 5000, &FSecurityAttributes));
    if (!FPipeServer.IsOpen())
        RaiseLastError(L"CreateNamedPipe Fail! ");

    FPipeClient.Reset(CreateFileW(FPipeName.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr));
    if (!FPipeClient.IsOpen())
        RaiseLastError(L"CreateFile Fail! ");

    FStartupInfo = {};
    FStartupInfo.cb = sizeof(FStartupInfo);
    FStartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    FStartupInfo.wShowWindow = SW_HIDE;
    FStartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    FStartupInfo.hStdOutput = FPipeServer.Get();
    FStartupInfo.hStdError = FPipeServer.Get();

    FReadEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!FReadEvent.IsOpen())
        RaiseLastError(L"CreateEvent Fail! ");

    FOverlapped = {};
    FOverlapped.hEvent = FReadEvent.Get();
}

void TConsoleAppRunner::ClosePipe() noexcept
{
    FPipeClient.Reset();
    FPipeServer.Reset();
    FReadEvent.Reset();
}

unsigned long TConsoleAppRunner::Run(const std::wstring& ExeName, const std::wstring& Params,
                                     const std::wstring& WorkDir)
{
    DiscardStaleOutput();

    std::wstring commandLine = L"\"" + ExeName + L"\" " + Params;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), &FSecurityAttributes, &FSecurityAttributes, TRUE,
                        NORMAL_PRIORITY_CLASS, nullptr, WorkDir.empty() ? nullptr : WorkDir.c_str(),
                        &FStartupInfo, &started))
        RaiseLastError(L"CreateProcess Fail! ");
    const THandle process(started.hProcess);
    const THandle thread(started.hThread);
    const TPendingReadGuard pendingReadGuard(*this);

    if (!FQuiet)
        Output(L">> " + ExeName + L" " + Params + L" [" + WorkDir + L"]\r\n\r\n");

    // While output flows, read again at once. The child's end is told by its process handle, not by
    // its exit code, and the run ends after one more slice that brings nothing.
    bool childEnded = false;
    for (;;) {
        if (const DWORD count = ReadSlice(ReadSliceMs); count > 0) {
            TakeChunk(count);
            if (!KeepGoing())
                return StopRun();
            continue;
        }
        DeliverHeld(true);
        if (childEnded)
            break;
        childEnded = WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
        if (!KeepGoing())
            return StopRun();
    }
    FinishReads();

    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.Get(), &exitCode))
        throw EConsoleAppRunner(L"GetExitCodeProcess Fail!");
    if (!FQuiet)
        Output(L"<< ExitCode = " + std::to_wstring(exitCode) + L"\r\n\r\n");
    return exitCode;
}

void TConsoleAppRunner::DiscardStaleOutput()
{
    // A grandchild of an earlier run may still write into the pipe; that is no output of the next run.
    FHeld.clear();
    DWORD available = 0;
    while (PeekNamedPipe(FPipeClient.Get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        if (!ReadFile(FPipeClient.Get(), FBuffer.data(), ReadSize, nullptr, &FOverlapped) &&
            GetLastError() != ERROR_IO_PENDING)
            return;
        DWORD count = 0;
        GetOverlappedResult(FPipeClient.Get(), &FOverlapped, &count, TRUE);
    }
}

DWORD TConsoleAppRunner::ReadSlice(DWORD timeoutMs)
{
    if (!FReadPending) {
        if (ReadFile(FPipeClient.Get(), FBuffer.data(), ReadSize, nullptr, &FOverlapped))
            return CollectRead();
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            throw EConsoleAppRunner(L"ReadFile: Pipe Broken! " + SystemErrorText(error));
        if (error != ERROR_IO_PENDING)
            throw EConsoleAppRunner(L"ReadFile: Fail! " + SystemErrorText(error));
        FReadPending = true;
    }
    if (WaitForSingleObject(FReadEvent.Get(), timeoutMs) != WAIT_OBJECT_0)
        return 0;
    FReadPending = false;
    return CollectRead();
}

DWORD TConsoleAppRunner::CollectRead()
{
    DWORD count = 0;
    if (!GetOverlappedResult(FPipeClient.Get(), &FOverlapped, &count, FALSE))
        AssertionFailure(L"GetOverlappedResult Fail!");
    if (count == 0)
        AssertionFailure(L"dTransRead = 0");
    return count;
}

DWORD TConsoleAppRunner::CancelPendingRead() noexcept
{
    if (!FReadPending)
        return 0;
    FReadPending = false;
    CancelIoEx(FPipeClient.Get(), &FOverlapped);
    // Waiting for the cancel to complete is what makes the buffer free again.
    DWORD count = 0;
    if (!GetOverlappedResult(FPipeClient.Get(), &FOverlapped, &count, TRUE))
        return 0;
    return count;
}

void TConsoleAppRunner::TakeChunk(DWORD count)
{
    const auto start = static_cast<std::ptrdiff_t>(FHeld.size());
    FHeld.append(FBuffer.data(), count);
    if (std::memchr(FBuffer.data(), '\0', count))
        FHeld.erase(std::remove(FHeld.begin() + start, FHeld.end(), '\0'), FHeld.end());
    DeliverHeld(false);
}

void TConsoleAppRunner::DeliverHeld(bool all)
{
    size_t end = FHeld.size();
    if (!all) {
        const size_t lastBreak = FHeld.rfind('\n');
        end = lastBreak == std::string::npos ? 0 : lastBreak + 1;
        // A line that outgrows the buffer goes out at once, less any CRs at its end, which may
        // belong to a line break that the next read completes.
        if (FHeld.size() - end >= ReadSize)
            end = FHeld.find_last_not_of('\r') + 1;
    }
    if (end == 0)
        return;
    std::string chunk = std::move(FHeld);
    FHeld.assign(chunk, end);
    chunk.resize(end);
    if (!FOnOutput)
        return;
    MendLineBreaks(chunk);
    chunk += "\r\n";
    FOnOutput(*this, FromAnsiCodePage(chunk));
}

unsigned long TConsoleAppRunner::StopRun()
{
    FinishReads();
    return StoppedExitCode;
}

void TConsoleAppRunner::FinishReads()
{
    if (const DWORD count = CancelPendingRead(); count > 0)
        TakeChunk(count);
    DeliverHeld(true);
}

void TConsoleAppRunner::Output(const std::wstring& text)
{
    if (FOnOutput)
        FOnOutput(*this, text);
}

bool TConsoleAppRunner::KeepGoing()
{
    return !FOnIdle || FOnIdle(*this);
}
