#pragma once

#include "u_DialogStart.h"

#include <windows.h>

#include <initializer_list>
#include <span>
#include <string>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// A modal message box over the owner window, its caption naming its type ("Error" for an error).
// Gives the identifier of the button that closed it.
int MessageDlg(HWND owner, const std::wstring& message, TMsgDlgType type,
               std::initializer_list<TMsgDlgBtn> buttons, int helpContext);

// The standard Open or Save dialog, with no filter, opening at start; empty when the user cancelled.
// A dialog that fails raises Exception.
std::wstring BrowseForFile(HWND owner, bool save, const TDialogStart& start);
// A choice of the Save dialog's type list: its name and its patterns ("*.txt").
struct TFileType {
    const wchar_t* Name;
    const wchar_t* Pattern;
};

// The standard Save dialog captioned title, offering the given types, opening at start; a name typed
// without an extension while the first type is chosen gets defaultExtension. Empty when the user
// cancelled; a dialog that fails raises Exception.
std::wstring BrowseForSaveFile(HWND owner, const std::wstring& title, const TDialogStart& start,
                               std::span<const TFileType> types, const wchar_t* defaultExtension);
// The standard folder browser showing title, opening at start; empty when the user cancelled. A dialog
// that fails raises Exception.
std::wstring BrowseForFolder(HWND owner, const std::wstring& title, const TDialogStart& start);
