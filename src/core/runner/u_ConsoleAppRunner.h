#pragma once

#include "i_ConsoleAppRunner.h"
#include "u_ComObject.h"
#include "u_Exception.h"
#include "u_InterfacePtr.h"

#include <windows.h>

#include <functional>
#include <string>

class TConsoleAppRunner;
class TPipeReader;

// The output sink: an object paired with one of its methods; empty when not set.
using TConsoleOutputEvent = std::function<void(TConsoleAppRunner& Sender, const std::wstring& Text)>;
// The idle callback: true goes on with the run, false stops it. Empty counts as "go on".
using TConsoleIdleEvent = std::function<bool(TConsoleAppRunner& Sender)>;

// A system call of the runner failed.
class EConsoleAppRunner : public Exception {
public:
    using Exception::Exception;
};

// Runs one console program at a time, its standard output and standard error led into a pipe made
// for that run. A thread of the runner's own reads the pipe, so the program never waits on the
// caller; Run blocks on the caller's thread, and the sink and the idle callback are called there.
//
// The sink gets log text (TOutputChunker): every line break CR LF, and a lone CR dropping the text
// of the last line so far, what follows replacing it. The echo line and the exit line each end with
// one CR LF, and a line of the program's that was begun is ended before the exit line. The text of
// a line not yet ended goes out once it has waited 100 ms for its line's end. The idle callback runs
// after each pass that hands output on (at least 10 ms apart while output flows) and after every
// 50 ms in which nothing came. While it runs, a timer on the caller's thread goes on handing output
// to the sink, so that a modal loop inside it still shows the output as it comes.
//
// A run ends with its program: once the program has exited, the pipe is read until a slice brings
// nothing, or for a second at most, whatever the program's descendants do. However a run ends, the
// runner's end of the pipe is closed with it, so nothing written later can block a writer or reach
// another run.
class TConsoleAppRunner final : public TComObject<TComInterface<IConsoleAppRunner, IID_IConsoleAppRunner>> {
public:
    static TInterfacePtr<TConsoleAppRunner> Create(bool AQuiet, TConsoleOutputEvent AOnOutput,
                                                   TConsoleIdleEvent AOnIdle);

    // Gives the program's exit code, or 65535 when the idle callback stopped the run; output not yet
    // handed on is then dropped. Raises EConsoleAppRunner when the pipe cannot be made, the program
    // cannot be started or the pipe cannot be read.
    unsigned long Run(const std::wstring& ExeName, const std::wstring& Params, const std::wstring& WorkDir) override;

    // The name of the pipe of the run going on, or of the last one; no other process can open or
    // create it.
    const std::wstring& PipeName() const noexcept { return FPipeName; }

private:
    TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle);
    ~TConsoleAppRunner() override = default;

    struct TRelay;
    class TDeliveryTimer;

    // Hands the output to the sink until the run ends; false when the idle callback stopped it.
    bool Relay(HANDLE process, TPipeReader& reader);
    // Hands on what the reader has queued, and the text of a line not yet ended once it is due;
    // gives the count of bytes taken from the queue.
    size_t Deliver(TRelay& relay);
    void Output(const std::wstring& text);
    bool KeepGoing();

    bool FQuiet;
    TConsoleOutputEvent FOnOutput;
    TConsoleIdleEvent FOnIdle;
    std::wstring FPipeName;
};
