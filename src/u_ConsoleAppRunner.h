#pragma once

#include "i_ConsoleAppRunner.h"
#include "u_Exception.h"
#include "u_Handle.h"
#include "u_InterfacePtr.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>

class TConsoleAppRunner;

// The output sink: an object paired with one of its methods; empty when not set.
using TConsoleOutputEvent = std::function<void(TConsoleAppRunner& Sender, const std::wstring& Text)>;
// The idle callback: true goes on with the run, false stops it. Empty counts as "go on".
using TConsoleIdleEvent = std::function<bool(TConsoleAppRunner& Sender)>;

// A system call of the runner failed.
class EConsoleAppRunner : public Exception {
public:
    using Exception::Exception;
};

// Runs one console program at a time on the caller's thread, its standard output and standard error
// led into a pipe of the runner's own. Output goes to the sink in chunks of whole lines; the idle
// callback runs after every chunk and after every 50 ms in which nothing came.
class TConsoleAppRunner final : public IConsoleAppRunner {
public:
    static TInterfacePtr<TConsoleAppRunner> Create(bool AQuiet, TConsoleOutputEvent AOnOutput,
                                                   TConsoleIdleEvent AOnIdle);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    unsigned long Run(const std::wstring& ExeName, const std::wstring& Params, const std::wstring& WorkDir) override;

    // The name of this runner's pipe; no other process can open or create it.
    const std::wstring& PipeName() const noexcept { return FPipeName; }

    TConsoleAppRunner(const TConsoleAppRunner&) = delete;
    TConsoleAppRunner& operator=(const TConsoleAppRunner&) = delete;

private:
    static constexpr DWORD ReadSize = 16384;

    class TPendingReadGuard;

    TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle);
    ~TConsoleAppRunner();

    void CreatePipe();
    void ClosePipe() noexcept;

    void DiscardStaleOutput();
    DWORD ReadSlice(DWORD timeoutMs);
    DWORD CollectRead();
    DWORD CancelPendingRead() noexcept;
    void TakeChunk(DWORD count);
    void DeliverHeld(bool all);
    unsigned long StopRun();
    void FinishReads();
    void Output(const std::wstring& text);
    bool KeepGoing();

    ULONG FRefCount = 1;
    bool FQuiet;
    TConsoleOutputEvent FOnOutput;
    TConsoleIdleEvent FOnIdle;
    SECURITY_ATTRIBUTES FSecurityAttributes{};
    std::wstring FPipeName;
    THandle FPipeServer;
    THandle FPipeClient;
    STARTUPINFOW FStartupInfo{};
    OVERLAPPED FOverlapped{};
    THandle FReadEvent;

    // The read record's buffer and state stay with the runner, so a read never writes into
    // storage that a run has given up.
    std::array<char, ReadSize> FBuffer{};
    bool FReadPending = false;
    // Output since the last line break, held until its line is complete.
    std::string FHeld;
};
