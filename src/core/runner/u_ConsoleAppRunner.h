#pragma once

#include "i_ConsoleAppRunner.h"
#include "u_ConsoleAppRunnerError.h"
#include "u_OutputKind.h"

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>

class TConsoleAppRunner;
class TPipeReader;
class TRunPacing;

// The output sink: an object paired with one of its methods; empty when not set. It is given each
// piece of text with its kind, and gives false when it took none of the program's text: the rest of
// the line that the text ends in is then not wanted, and not kept.
using TConsoleOutputEvent =
    std::function<bool(TConsoleAppRunner& Sender, const std::wstring& Text, TOutputKind Kind)>;
// The idle callback: true goes on with the run, false stops it. Empty counts as "go on".
using TConsoleIdleEvent = std::function<bool(TConsoleAppRunner& Sender)>;

// Runs one console program at a time, its standard output and standard error led into a pipe made
// for that run. A thread of the runner's own starts the program and reads the pipe, so the program
// never waits on the caller; Run blocks on the caller's thread, and the sink and the idle callback
// are called there.
//
// The sink gets log text (TOutputChunker): every line end CR LF, the program's CRs as they came, and
// its lines' text decoded. The echo line and the exit line each end with one CR LF, and a line of the
// program's that was begun is ended before the exit line. The text of a line not yet ended goes out
// once it has waited OpenTextDelay (in u_ConsoleAppRunner.cpp) for its line's end. When the idle
// callback runs, and how the output goes on reaching the sink meanwhile: u_RunPacing.h.
//
// A run ends with its program: what the pipe holds when the program has ended is its last output, at
// most what the pipe can hold, and whatever its descendants write after that shows nowhere. However a
// run ends, the runner's end of the pipe is closed with it, so nothing written later can block a
// writer or reach another run.
//
// A failure on the caller's side of the runner (of the sink, or of putting the output into lines)
// never ends the run or holds the program up: from then on the program's output is read and
// dropped, the exit line is sent as usual, and then the first failure is raised. Memory that runs
// short on the reader's side does the same: what cannot be queued is read and dropped, and the pipe
// stays open to the program's end. A shortage of memory on either side is raised in words, as
// EConsoleAppRunner: the output was not all kept, and the program ran to its end.
class TConsoleAppRunner final : public IConsoleAppRunner {
public:
    TConsoleAppRunner(bool AQuiet, TConsoleOutputEvent AOnOutput, TConsoleIdleEvent AOnIdle);

    // Gives the program's exit code, or 65535 when the idle callback stopped the run; output not yet
    // handed on is then dropped. Raises EConsoleAppRunner when the pipe cannot be made, the program
    // cannot be started or the pipe cannot be read, and at the run's end the first failure on the
    // caller's side, or the loss of output for want of memory.
    unsigned long Run(const std::wstring& ExeName, const std::wstring& Params, const std::wstring& WorkDir) override;

    // The name of the pipe of the run going on, or of the last one; no other process can open or
    // create it.
    const std::wstring& PipeName() const noexcept { return FPipeName; }

private:
    struct TRelay;

    // Hands the output to the sink until the run ends; false when the idle callback stopped it.
    bool Relay(HANDLE process, TRelay& relay, TRunPacing& pacing);
    // Once the program has started, sends the echo line unless that is done; false while it starts.
    // Raises the start's failure.
    bool Started(TRelay& relay);
    // Hands on what the reader has queued, and the text of a line not yet ended once it is due;
    // gives the count of bytes taken from the queue.
    size_t Deliver(TRelay& relay);
    // Puts what was read into lines and hands them on, the text of a line not yet ended once it is due.
    void HandOn(TRelay& relay, const std::string& bytes);
    // Hands text to the sink, unless the caller's side has failed; a failure is kept for the run's end.
    void Hand(TRelay& relay, const std::wstring& text, TOutputKind kind);
    // Keeps the first failure on the caller's side; the program's output is dropped from then on.
    static void Failed(TRelay& relay, std::exception_ptr failure);

    bool FQuiet;
    TConsoleOutputEvent FOnOutput;
    TConsoleIdleEvent FOnIdle;
    std::wstring FPipeName;
};
