#include "frm_Main.h"

#include "frm_Main_Form.h"
#include "u_AppTitle.h"
#include "u_Exception.h"
#include "vcl_Application.h"
#include "vcl_Dialogs.h"

namespace {

const wchar_t ClosingCaption[] = L"Pellwick (closes when the packer tool has finished)";
const wchar_t LogFileName[] = L"Pellwick.log.txt";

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

// The controls' boxes carry the program's name, and their modeless dialogs go on the application's list.
TControlOwner ControlOwner()
{
    return {AppTitle,
            {[](HWND dialog) { Application().AddModelessDialog(dialog); },
             [](HWND dialog) { Application().RemoveModelessDialog(dialog); }}};
}

} // namespace

TfrmMain::TfrmMain()
    : TForm(MainFormDescription, Application().ExeFolder(), ControlOwner()), pgc1(Find<TPageControl>(L"pgc1")),
      tsUnpack(Find<TTabSheet>(L"tsUnpack")), lbl1(Find<TLabel>(L"lbl1")), edtOpenFileUnpack(Find<TAdvFileNameEdit>(L"edtOpenFileUnpack")),
      lbl2(Find<TLabel>(L"lbl2")), diredtUnpack(Find<TAdvDirectoryEdit>(L"diredtUnpack")),
      tsPack(Find<TTabSheet>(L"tsPack")), lbl4(Find<TLabel>(L"lbl4")),
      diredtPack(Find<TAdvDirectoryEdit>(L"diredtPack")), lbl5(Find<TLabel>(L"lbl5")),
      cbbType(Find<TComboBox>(L"cbbType")), lbl3(Find<TLabel>(L"lbl3")),
      edtOutFilePack(Find<TAdvFileNameEdit>(L"edtOutFilePack")), mmoLog(Find<TMemo>(L"mmoLog")),
      btnClearLog(Find<TButton>(L"btnClearLog")), btnRun(Find<TButton>(L"btnRun")), btnExit(Find<TButton>(L"btnExit")),
      FTaskbar(Handle()), FLogCommands(mmoLog, Handle(), ControlOwner(), [this] { return LogSaveTarget(); })
{
    OnCreate = [this](TObject& sender) { FormCreate(sender); };
    OnActivate = [this](TObject& sender) { FormActivate(sender); };
    btnRun.OnClick = [this](TObject& sender) { btnRunClick(sender); };
    btnClearLog.OnClick = [this](TObject& sender) { btnClearLogClick(sender); };
    btnExit.OnClick = [this](TObject& sender) { btnExitClick(sender); };
    mmoLog.SetAccessibleName(L"Log");
    // The log's keys work wherever the focus is, as in Notepad: after a run it is on Run or in a field.
    const std::vector<TAction> logActions = FLogCommands.Actions();
    SetShortcuts(logActions);
    mmoLog.SetMenuActions(logActions);
}

void TfrmMain::FormCreate(TObject&)
{
    FAppDir = Application().ExeFolder();
    pgc1.SetActivePageIndex(0);
    cbbType.SetItemIndex(0);
    FocusControl(edtOpenFileUnpack);
    CreateRunner();
}

void TfrmMain::FormActivate(TObject&)
{
    FTaskbar.Attended();
}

void TfrmMain::CreateRunner()
{
    FRunner = TConsoleAppRunner::Create(
        false,
        [this](TConsoleAppRunner& sender, const std::wstring& text, TOutputKind kind) {
            return AppendLog(sender, text, kind);
        },
        [this](TConsoleAppRunner& sender) { return KeepRunning(sender); });
}

TRunRequest TfrmMain::CurrentRequest() const
{
    return {FAppDir,           pgc1.ActivePageIndex(), edtOpenFileUnpack.Text(), diredtUnpack.Text(),
            diredtPack.Text(), edtOutFilePack.Text(),  cbbType.ItemIndex()};
}

TDialogStart TfrmMain::LogSaveTarget() const
{
    // Beside the file of the page, not among the components (which Pack would take as its input):
    // on Unpack the input file, on Pack the output file. The folder is the one the field's own `...`
    // button opens at.
    const TAdvFileNameEdit& field = pgc1.ActivePageIndex() == 0 ? edtOpenFileUnpack : edtOutFilePack;
    return {FileDialogStart(FAppDir, field.Text()).Folder, LogFileName};
}

void TfrmMain::btnRunClick(TObject&)
{
    // A click can still reach the disabled button (a BM_CLICK posted to it): one run at a time.
    if (FRunning)
        return;
    const TRunOutcome outcome = DecideRun(CurrentRequest());
    if (const auto* message = std::get_if<TUserMessage>(&outcome)) {
        MessageDlg(Handle(), message->Text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        if (const TControl* field = FieldControl(message->Field))
            FocusControl(*field);
        return;
    }
    // The window opened without a runner when it could not be made at start: try once more.
    if (!FRunner)
        CreateRunner();

    const unsigned long exitCode = RunTool(std::get<TToolCommand>(outcome));
    // The end of a run shows on the taskbar button, where a user who went elsewhere meanwhile sees it.
    if (exitCode != 0)
        FTaskbar.SetState(TTaskbarProgress::TState::Error);
    if (GetForegroundWindow() != Handle())
        FTaskbar.Flash();
    if (FLogOverflowed)
        throw Exception(L"Text exceeds memo capacity");
}

unsigned long TfrmMain::RunTool(const TToolCommand& command)
{
    mmoLog.Clear();
    FLogOverflowed = false;
    // Disabled Run keeps the user from starting a second run inside this one.
    const TRunInProgress running(FRunning, *this, btnRun, mmoLog);
    const TBusyOnTaskbar busy(FTaskbar);
    return FRunner->Run(command.ToolPath, command.Params, FAppDir);
}

const TControl* TfrmMain::FieldControl(TRequestField field) const
{
    switch (field) {
    case TRequestField::UnpackInput:
        return &edtOpenFileUnpack;
    case TRequestField::UnpackOutput:
        return &diredtUnpack;
    case TRequestField::PackInput:
        return &diredtPack;
    case TRequestField::PackOutput:
        return &edtOutFilePack;
    case TRequestField::None:
        break;
    }
    return nullptr;
}

void TfrmMain::btnClearLogClick(TObject&)
{
    mmoLog.Clear();
}

void TfrmMain::btnExitClick(TObject&)
{
    Close();
}

void TfrmMain::Close()
{
    if (FRunning) {
        SetWindowTextW(Handle(), ClosingCaption);
        btnExit.SetEnabled(false);
    }
    TForm::Close();
}

bool TfrmMain::AppendLog(TConsoleAppRunner&, const std::wstring& Text, TOutputKind Kind)
{
    // Reported once the run is over; a Clear Log meanwhile makes room, but the loss stands.
    const bool taken = mmoLog.Append(Text, Kind);
    FLogOverflowed = FLogOverflowed || !taken;
    return taken;
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The log's Find dialog tells the window that opened it.
    if (message == TFindDialog::Message()) {
        FLogCommands.FindMessage(lParam);
        return 0;
    }
    return TForm::HandleMessage(message, wParam, lParam);
}

bool TfrmMain::KeepRunning(TConsoleAppRunner&)
{
    Application().ProcessMessages();
    return true;
}
