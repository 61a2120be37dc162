#pragma once

#include "i_ConsoleAppRunner.h"
#include "u_ComObject.h"
#include "u_ConsoleAppRunnerError.h"
#include "u_InterfacePtr.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

class TConsoleAppRunner;
class TPipeReader;

// The output sink: an object paired with one of its methods; empty when not set.
using TConsoleOutputEvent = std::function<void(TConsoleAppRunner& Sender, const std::wstring& Text)>;
// The idle callback: true goes on with the run, false stops it. Empty counts as "go on".
using TConsoleIdleEvent = std::function<bool(TConsoleAppRunner& Sender)>;

// Runs one console program at a time, its standard output and standard error led into a pipe made
// for that run. A thread of the runner's own starts the program and reads the pipe, so the program
// never waits on the caller; Run blocks on the caller's thread, and the sink and the idle callback
// are called there.
//
// The sink gets log text (TOutputChunker): every line break CR LF, and a lone CR dropping the text
// of the last line so far, what follows replacing it. The echo line and the exit line each end with
// one CR LF, and a line of the program's that was begun is ended before the exit line. The text of
// a line not yet ended goes out once it has waited OpenTextDelay for its line's end. The idle
// callback, where the caller serves its messages, runs while the program starts, after each pass
// that hands output on (at least Pace apart while output flows), after every Slice in which nothing
// came, and at once when a message comes in. (The constants are in u_ConsoleAppRunner.cpp.) While it runs, a timer on the caller's thread goes on handing
// output to the sink, so that a modal loop inside it still shows the output as it comes.
//
// A run ends with its program: what the pipe holds when the program has ended is its last output, and
// whatever its descendants write after that shows nowhere. However a run ends, the runner's end of the
// pipe is closed with it, so nothing written later can block a writer or reach another run.
//
// A sink that fails (a full log) never ends the run or holds the program up: of text it refuses, it
// is offered the lines one by one, and from the first it refuses on the text is dropped, with the
// whole line that it ends in or goes on with (a lone CR has the sink drop the start it holds); later
// text is offered again; the exit line is sent as usual, and then the sink's first failure is raised.
class TConsoleAppRunner final : public TComObject<TComInterface<IConsoleAppRunner, IID_IConsoleAppRunner>> {
public:
    static TInterfacePtr<TConsoleAppRunner> Create(bool AQuiet, TConsoleOutputEvent AOnOutput,
                                                   TConsoleIdleEvent AOnIdle);

    // Gives the program's exit code, or 65535 when the idle callback stopped the run; output not yet
    // handed on is then dropped. Raises EConsoleAppRunner when the pipe cannot be made, the program
    // cannot be started or the pipe cannot be read, and the sink's first failure at the run's end.
    unsigned long Run(const std::wstring& ExeName, const std::wstring& Params, const std::wstring& WorkDir) override;

    // True while the sink is handed the runner's own echo or exit line rather than the program's output.
    bool SendingOwnLine() const noexcept { return FSendingOwnLine; }
    // Characters of the last run's output that the sink refused, dropped.
    size_t DroppedOutput() const noexcept { return FDropped; }

    // The name of the pipe of the run going on, or of the last one; no other process can open or
    // create it.
    const std::wstring& PipeName() const noexcept { return FPipeName; }

private:
    TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle);
    ~TConsoleAppRunner() override = default;

    struct TRelay;
    class TDeliveryTimer;
    enum class TText { Output, OwnLine };

    // Hands the output to the sink until the run ends; false when the idle callback stopped it.
    bool Relay(HANDLE process, TRelay& relay);
    // Waits ms at most for handle (if any) or for a message that the idle callback is to serve; true
    // when handle was signalled.
    bool Wait(TRelay& relay, HANDLE handle, DWORD ms);
    // Calls the idle callback; false when it stopped the run.
    bool Idle(TRelay& relay);
    // Once the program has started, sends the echo line unless that is done; false while it starts.
    // Raises the start's failure.
    bool Started(TRelay& relay);
    // Hands on what the reader has queued, and the text of a line not yet ended once it is due;
    // gives the count of bytes taken from the queue.
    size_t Deliver(TRelay& relay);
    // Hands text to the sink, or as many of its lines as the sink takes.
    void Hand(TRelay& relay, std::wstring text, TText kind);
    // Gives text to the sink; false when the sink refused it.
    bool Offer(TRelay& relay, const std::wstring& text, TText kind);
    // Has the sink drop the start of a line whose rest it refused.
    void TakeBackOpenLine() noexcept;

    bool FQuiet;
    TConsoleOutputEvent FOnOutput;
    TConsoleIdleEvent FOnIdle;
    std::wstring FPipeName;
    bool FSendingOwnLine = false;
    size_t FDropped = 0;
};
