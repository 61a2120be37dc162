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
    ~TLogCommands();
    TLogCommands(const TLogCommands&) = delete;
    TLogCommands& operator=(const TLogCommands&) = delete;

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
    // Scrolls, or moves the open Find dialog, so that the dialog leaves the match's line in sight.
    void KeepMatchInSight();
    void MoveFindDialog(TScreenPoint place);
    // Puts the Find dialog off the log where there is room, as it opens. Until the user moves it, a
    // move of the system's (a window manager placing it as it appears, maybe only after the first
    // search) that puts it back over the log is answered the same way.
    void PlaceOffLog();
    static LRESULT CALLBACK FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self);
    // The work area of the window's monitor.
    TScreenRect WorkArea() const;

    TMemo& FLog;
    HWND FWindow;
    std::wstring FCaption; // of the boxes the commands show
    std::function<TDialogStart()> FSaveTarget;
    bool FPlacing = false; // the Find dialog is kept off the log, until the user moves it
    bool FMoving = false;  // by MoveFindDialog
    TFindDialog FFindDialog;
    TTextSearch FSearch; // the last one asked for, which F3 repeats
};
