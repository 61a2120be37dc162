#include "frm_Main.h"

#include "frm_Main_Form.h"
#include "u_LogText.h"
#include "vcl_Application.h"
#include "vcl_Dialogs.h"

namespace {

const wchar_t ClosingCaption[] = L"Pellwick (closes when the packer tool has finished)";

// Marks a run as going on, with Run disabled, until the scope ends, however it ends.
class TRunInProgress {
public:
    TRunInProgress(bool& running, TControl& runButton) : FRunning(running), FRunButton(runButton)
    {
        FRunning = true;
        FRunButton.SetEnabled(false);
    }
    TRunInProgress(const TRunInProgress&) = delete;
    TRunInProgress& operator=(const TRunInProgress&) = delete;
    ~TRunInProgress()
    {
        FRunButton.SetEnabled(true);
        FRunning = false;
    }

private:
    bool& FRunning;
    TControl& FRunButton;
};

} // namespace

TfrmMain::TfrmMain()
    : TForm(MainFormDescription), pgc1(Find<TPageControl>(L"pgc1")), tsUnpack(Find<TTabSheet>(L"tsUnpack")),
      lbl1(Find<TLabel>(L"lbl1")), edtOpenFileUnpack(Find<TAdvFileNameEdit>(L"edtOpenFileUnpack")),
      lbl2(Find<TLabel>(L"lbl2")), diredtUnpack(Find<TAdvDirectoryEdit>(L"diredtUnpack")),
      tsPack(Find<TTabSheet>(L"tsPack")), lbl4(Find<TLabel>(L"lbl4")),
      diredtPack(Find<TAdvDirectoryEdit>(L"diredtPack")), lbl5(Find<TLabel>(L"lbl5")),
      cbbType(Find<TComboBox>(L"cbbType")), lbl3(Find<TLabel>(L"lbl3")),
      edtOutFilePack(Find<TAdvFileNameEdit>(L"edtOutFilePack")), mmoLog(Find<TMemo>(L"mmoLog")),
      btnClearLog(Find<TButton>(L"btnClearLog")), btnRun(Find<TButton>(L"btnRun")), btnExit(Find<TButton>(L"btnExit")),
      FTaskbar(Handle())
{
    OnCreate = [this](TObject& sender) { FormCreate(sender); };
    btnRun.OnClick = [this](TObject& sender) { btnRunClick(sender); };
    btnClearLog.OnClick = [this](TObject& sender) { btnClearLogClick(sender); };
    btnExit.OnClick = [this](TObject& sender) { btnExitClick(sender); };
    mmoLog.SetAccessibleName(L"Log");
    DoCreate();
}

void TfrmMain::FormCreate(TObject&)
{
    const std::wstring exeName = Application().ExeName();
    FAppDir = exeName.substr(0, exeName.find_last_of(L'\\') + 1);
    pgc1.SetActivePageIndex(0);
    cbbType.SetItemIndex(0);
    CreateRunner();
}

void TfrmMain::CreateRunner()
{
    FRunner = TConsoleAppRunner::Create(
        false, [this](TConsoleAppRunner& sender, const std::wstring& text) { AppendLog(sender, text); },
        [this](TConsoleAppRunner& sender) { return KeepRunning(sender); });
}

TRunRequest TfrmMain::CurrentRequest() const
{
    return {FAppDir,           pgc1.ActivePageIndex(), edtOpenFileUnpack.Text(), diredtUnpack.Text(),
            diredtPack.Text(), edtOutFilePack.Text(),  cbbType.ItemIndex()};
}

void TfrmMain::btnRunClick(TObject&)
{
    const TRunOutcome outcome = DecideRun(CurrentRequest());
    if (const auto* message = std::get_if<TUserMessage>(&outcome)) {
        MessageDlg(message->Text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        return;
    }
    // The window opened without a runner when it could not be made at start: try once more.
    if (!FRunner)
        CreateRunner();

    const auto& command = std::get<TToolCommand>(outcome);
    mmoLog.Clear();
    // Disabled Run is what keeps a second run from starting inside this one.
    const TRunInProgress running(FRunning, btnRun);
    const TBusyOnTaskbar busy(FTaskbar);
    FRunner->Run(command.ToolPath, command.Params, FAppDir);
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

void TfrmMain::AppendLog(TConsoleAppRunner&, const std::wstring& Text)
{
    mmoLog.Append(FoldLogText(Text));
}

bool TfrmMain::KeepRunning(TConsoleAppRunner&)
{
    Application().ProcessMessages();
    return true;
}
