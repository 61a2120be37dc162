#pragma once

#include "i_ConsoleAppRunner.h"
#include "u_OutputKind.h"
#include "u_RunRequest.h"
#include "vcl_Button.h"
#include "vcl_Form.h"
#include "vcl_Memo.h"
#include "vcl_Taskbar.h"

#include <string>

// The runs of the packer tool, one at a time, and what the window shows of them: Run disabled and the
// taskbar button busy while one goes on, the log filling, and at its end the exit code on the taskbar
// button and what the log could not take.
//
// A run serves the window's messages while it goes on (the runner's idle callback), so the user acts
// inside it. What each thing does there:
// - Run (a click, Enter, a BM_CLICK posted to the disabled button): nothing; one run at a time.
// - Clear Log: the log empties and takes what the tool writes after; a loss already met is still
//   reported at the end.
// - Closing the window (Exit, the close box, Alt+F4): the caption says that it closes once the tool
//   has finished, Exit is disabled, and the application ends when the run is over.
// - A modal loop (a message box, a menu, the Find or the Save dialog, moving the window): the output
//   goes on reaching the log meanwhile.
// - Saving the log: goes on beside the run, with what the log held when the save was confirmed.
// - The log becoming full: it takes none of the tool's output for the rest of the run, which goes on
//   to its end; the loss is reported once the run is over.
class TRunSession {
public:
    TRunSession(TForm& form, TButton& runButton, TButton& exitButton, TMemo& log);

    bool Running() const noexcept { return FRunning; }
    const TTaskbarProgress& Taskbar() const noexcept { return FTaskbar; }

    // Empties the log and runs the command with the runner, in workDir; never while Running. Raises
    // what the runner raises, and the full log's report when the log dropped some of the output.
    void Run(IConsoleAppRunner& runner, const TToolCommand& command, const std::wstring& workDir);
    // The runner's output, into the log; false once the log is full.
    bool Append(const std::wstring& text, TOutputKind kind);
    // The window is asked to close: during a run, it says so and waits for the run's end.
    void Closing();
    // The user is back at the window: the end of the last run has been seen.
    void Attended();

private:
    TForm& FForm;
    TButton& FRunButton;
    TButton& FExitButton;
    TMemo& FLog;
    TTaskbarProgress FTaskbar;
    bool FRunning = false;
    // The log was full during the run: it dropped some of the tool's output.
    bool FLogOverflowed = false;
};
