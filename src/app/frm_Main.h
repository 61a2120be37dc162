#pragma once

#include "u_ConsoleAppRunner.h"
#include "u_DialogStart.h"
#include "u_LogCommands.h"
#include "u_RunRequest.h"
#include "u_RunSession.h"
#include "vcl_BrowseEdit.h"
#include "vcl_Button.h"
#include "vcl_ComboBox.h"
#include "vcl_Form.h"
#include "vcl_Label.h"
#include "vcl_Memo.h"
#include "vcl_PageControl.h"

#include <memory>
#include <string>

// The program's one window: the Unpack and Pack pages, the log, and Clear Log, Run and Exit.
class TfrmMain : public TForm {
public:
    TfrmMain();

    TPageControl& pgc1;
    TTabSheet& tsUnpack;
    TLabel& lbl1;
    TAdvFileNameEdit& edtOpenFileUnpack;
    TLabel& lbl2;
    TAdvDirectoryEdit& diredtUnpack;
    TTabSheet& tsPack;
    TLabel& lbl4;
    TAdvDirectoryEdit& diredtPack;
    TLabel& lbl5;
    TComboBox& cbbType;
    TLabel& lbl3;
    TAdvFileNameEdit& edtOutFilePack;
    TMemo& mmoLog;
    TButton& btnClearLog;
    TButton& btnRun;
    TButton& btnExit;

    void FormCreate(TObject& Sender);
    void FormActivate(TObject& Sender);
    void btnRunClick(TObject& Sender);
    void btnClearLogClick(TObject& Sender);
    void btnExitClick(TObject& Sender);

    // While a run goes on, closing is noted and waits for the packer tool to finish.
    void Close() override;
    const TTaskbarProgress& Taskbar() const noexcept { return FSession.Taskbar(); }
    // Runs go through this runner from now on, in place of the window's own: a stand-in where a
    // run needs no program. Never during a run, which uses the runner it started with.
    void UseRunner(std::unique_ptr<IConsoleAppRunner> runner);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TRunRequest CurrentRequest() const;
    // Where the log is saved unless the user chooses otherwise: the folder of the shown page's file.
    TDialogStart LogSaveTarget() const;
    // The field that a message of the Run request is about, if any.
    const TControl* FieldControl(TRequestField field) const;
    bool AppendLog(TConsoleAppRunner& Sender, const std::wstring& Text, TOutputKind Kind);
    bool KeepRunning(TConsoleAppRunner& Sender);

    std::wstring FAppDir;
    std::unique_ptr<IConsoleAppRunner> FRunner;
    TRunSession FSession;
    TLogCommands FLogCommands;
};
