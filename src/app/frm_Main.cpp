#include "frm_Main.h"

#include "frm_Main_Form.h"
#include "u_AppTitle.h"
#include "u_Exception.h"
#include "vcl_Application.h"
#include "vcl_Dialogs.h"

#include <utility>

namespace {

const wchar_t LogFileName[] = L"Pellwick.log.txt";

// The controls' boxes carry the program's name, and their modeless dialogs go on the application's list.
TControlOwner ControlOwner()
{
    return {AppTitle,
            {[](HWND dialog) { Application().AddModelessDialog(dialog); },
             [](HWND dialog) { Application().RemoveModelessDialog(dialog); }}};
}

} // namespace

TfrmMain::TfrmMain()
    : TForm(MainFormDescription, Application().ExeFolder(), ControlOwner(), {ControlFactory<TMemo>(TControlKind::Memo)}),
      pgc1(Find<TPageControl>(L"pgc1")),
      tsUnpack(Find<TTabSheet>(L"tsUnpack")), lbl1(Find<TLabel>(L"lbl1")), edtOpenFileUnpack(Find<TAdvFileNameEdit>(L"edtOpenFileUnpack")),
      lbl2(Find<TLabel>(L"lbl2")), diredtUnpack(Find<TAdvDirectoryEdit>(L"diredtUnpack")),
      tsPack(Find<TTabSheet>(L"tsPack")), lbl4(Find<TLabel>(L"lbl4")),
      diredtPack(Find<TAdvDirectoryEdit>(L"diredtPack")), lbl5(Find<TLabel>(L"lbl5")),
      cbbType(Find<TComboBox>(L"cbbType")), lbl3(Find<TLabel>(L"lbl3")),
      edtOutFilePack(Find<TAdvFileNameEdit>(L"edtOutFilePack")), mmoLog(Find<TMemo>(L"mmoLog")),
      btnClearLog(Find<TButton>(L"btnClearLog")), btnRun(Find<TButton>(L"btnRun")), btnExit(Find<TButton>(L"btnExit")),
      FSession(*this, btnRun, btnExit, mmoLog),
      FLogCommands(mmoLog, Handle(), ControlOwner(), [this] { return LogSaveTarget(); })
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
    FRunner = std::make_unique<TConsoleAppRunner>(
        false,
        [this](TConsoleAppRunner& sender, const std::wstring& text, TOutputKind kind) {
            return AppendLog(sender, text, kind);
        },
        [this](TConsoleAppRunner& sender) { return KeepRunning(sender); });
}

void TfrmMain::FormActivate(TObject&)
{
    FSession.Attended();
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

void TfrmMain::UseRunner(std::unique_ptr<IConsoleAppRunner> runner)
{
    Assert(!FSession.Running());
    FRunner = std::move(runner);
}

void TfrmMain::btnRunClick(TObject&)
{
    // A click can still reach the disabled button (a BM_CLICK posted to it): one run at a time.
    if (FSession.Running())
        return;
    const TRunOutcome outcome = DecideRun(CurrentRequest());
    if (const auto* message = std::get_if<TUserMessage>(&outcome)) {
        MessageDlg(Handle(), message->Text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        if (const TControl* field = FieldControl(message->Field))
            FocusControl(*field);
        return;
    }
    FSession.Run(*FRunner, std::get<TToolCommand>(outcome), FAppDir);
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
    FSession.Closing();
    TForm::Close();
}

bool TfrmMain::AppendLog(TConsoleAppRunner&, const std::wstring& Text, TOutputKind Kind)
{
    return FSession.Append(Text, Kind);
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
