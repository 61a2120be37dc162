#pragma once

#include "u_DialogPlacement.h"
#include "u_DialogStart.h"
#include "u_TextSearch.h"
#include "vcl_Action.h"
#include "vcl_ControlOwner.h"
#include "vcl_FindDialog.h"
#include "vcl_Memo.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The window's commands on its log: Find (the system's Find dialog, with the selection within a line
// as what to find), Find Next and Find Previous, and Save Log As.
class TLogCommands {
public:
    // window: the form, which owns the dialogs and hands on what the Find dialog tells it (FindMessage).
    // saveTarget: where Save Log As opens and the name it offers, as the form has them when asked.
    TLogCommands(TMemo& log, HWND window, const TControlOwner& owner, std::function<TDialogStart()> saveTarget);

    void OpenFindDialog();
    // F3 goes on in the direction last chosen in the dialog, Shift+F3 the other way, as in Notepad.
    enum class TFindDirection { AsChosen, Opposite };
    void FindAgain(TFindDirection direction);
    // Save Log As (Ctrl+S): the system's Save dialog, then the log's text, as it is then, to the file.
    void SaveAs();

    // The commands with their keys and the log's context menu's items, as one table: the window binds
    // the keys, and the log's menu shows the items.
    std::vector<TAction> Actions();

    // A message of the Find dialog (TFindDialog::Message()) that reached the window.
    void FindMessage(LPARAM lParam);

private:
    // Looks for the search from the selection on and selects what it finds; else a message box over
    // boxOwner says that there is none.
    void FindAndSelect(const TTextSearch& search, HWND boxOwner);
    // The line of the caret, across the view, in screen coordinates.
    TScreenRect CaretLineOnScreen() const;
    // Moves the open Find dialog, or scrolls, so that the dialog leaves the match's line in sight.
    void KeepMatchInSight();

    TMemo& FLog;
    HWND FWindow;
    std::wstring FCaption; // of the boxes the commands show
    std::function<TDialogStart()> FSaveTarget;
    TFindDialog FFindDialog;
    TTextSearch FSearch; // the last one asked for, which F3 repeats
};
