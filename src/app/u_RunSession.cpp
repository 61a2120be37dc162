#include "u_RunSession.h"

#include "u_AppTitle.h"
#include "u_Exception.h"
#include "u_Log.h"

namespace {

// Marks a run as going on, with Run disabled, until the scope ends, however it ends. The focus that
// Run held moves on meanwhile, and comes back unless the user put it elsewhere. The log shows the
// run's end before Run can be pressed again: the exit line is painted at once, not on the next redraw.
class TRunInProgress {
public:
    TRunInProgress(bool& running, TForm& form, TControl& runButton, TMemo& log)
        : FRunning(running), FForm(form), FRunButton(runButton), FLog(log),
          FHadFocus(form.FocusedWindow() == runButton.Handle())
    {
        FRunning = true;
        FRunButton.SetEnabled(false);
        FMovedTo = FForm.FocusedWindow();
    }
    TRunInProgress(const TRunInProgress&) = delete;
    TRunInProgress& operator=(const TRunInProgress&) = delete;
    ~TRunInProgress()
    {
        FLog.Update();
        FRunButton.SetEnabled(true);
        if (FHadFocus && FForm.FocusedWindow() == FMovedTo)
            FForm.FocusControl(FRunButton);
        FRunning = false;
    }

private:
    bool& FRunning;
    TForm& FForm;
    TControl& FRunButton;
    TMemo& FLog;
    bool FHadFocus;
    HWND FMovedTo = nullptr;
};

} // namespace

TRunSession::TRunSession(TForm& form, TButton& runButton, TButton& exitButton, TMemo& log)
    : FForm(form), FRunButton(runButton), FExitButton(exitButton), FLog(log), FTaskbar(form.Handle())
{
}

void TRunSession::Run(IConsoleAppRunner& runner, const TToolCommand& command, const std::wstring& workDir)
{
    FLog.Clear();
    FLogOverflowed = false;
    unsigned long exitCode = 0;
    {
        // Disabled Run keeps the user from starting a second run inside this one.
        const TRunInProgress running(FRunning, FForm, FRunButton, FLog);
        const TBusyOnTaskbar busy(FTaskbar);
        exitCode = runner.Run(command.ToolPath, command.Params, workDir);
    }
    // The end of a run shows on the taskbar button, where a user who went elsewhere meanwhile sees it.
    if (exitCode != 0)
        FTaskbar.SetState(TTaskbarProgress::TState::Error);
    if (GetForegroundWindow() != FForm.Handle())
        FTaskbar.Flash();
    // cppcheck-suppress knownConditionTrueFalse ; the runner's sink sets it during the run, through Append
    if (FLogOverflowed)
        throw Exception(TLog::FullReport);
}

bool TRunSession::Append(const std::wstring& text, TOutputKind kind)
{
    // Reported once the run is over; a Clear Log meanwhile makes room, but the loss stands.
    const bool taken = FLog.Append(text, kind);
    FLogOverflowed = FLogOverflowed || !taken;
    return taken;
}

void TRunSession::Closing()
{
    if (!FRunning)
        return;
    SetWindowTextW(FForm.Handle(), (std::wstring(AppTitle) + L" (closes when the packer tool has finished)").c_str());
    FExitButton.SetEnabled(false);
}

void TRunSession::Attended()
{
    FTaskbar.Attended();
}
