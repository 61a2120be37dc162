#include "vcl_BrowseEdit.h"

#include "vcl_Dialogs.h"
#include "vcl_ExceptionReport.h"

#include "u_Exception.h"
#include "u_SystemText.h"

#include <commctrl.h>
#include <shlwapi.h>

TBrowseEdit::TBrowseEdit(const TControlDescription& description, const TCreateContext& context)
    : TContainer(description, context), FBaseFolder(context.BaseFolder),
      FFocusButtonFace((description.Options & coFocusButtonFace) != 0)
{
}

void TBrowseEdit::CreateHandles(const TControlDescription& description, const TCreateContext& context,
                                DWORD completion)
{
    CreateContainerHandle(context, L"");
    // Both carry the control's identifier, by which the form finds the control they report for.
    const RECT none{};
    FEdit.Reset(CreateChildWindow(L"EDIT", L"", ES_AUTOHSCROLL | TabStop(description), WS_EX_CLIENTEDGE, none,
                                  Handle(), context.Id, context.Font));
    FButton.Reset(CreateChildWindow(L"BUTTON", L"...", BS_PUSHBUTTON, 0, none, Handle(), context.Id, context.Font));
    if (!FEdit.IsOpen() || !FButton.IsOpen())
        throw Exception(L"Cannot create the path field's window: " + SystemErrorText(GetLastError()));
    SHAutoComplete(FEdit.Get(), completion | SHACF_AUTOSUGGEST_FORCE_ON | SHACF_AUTOAPPEND_FORCE_OFF);
    SetWindowSubclass(FEdit.Get(), EditProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // "..." says nothing when read out.
    FButtonName.Set(FButton.Get(), L"Browse");
    Realign();
}

// F4 and Alt+Down open the browse dialog from the keyboard, as they open a combo box's list.
LRESULT CALLBACK TBrowseEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self)
{
    if ((message == WM_KEYDOWN && wParam == VK_F4) || (message == WM_SYSKEYDOWN && wParam == VK_DOWN)) {
        ReportingExceptions([self] {
            reinterpret_cast<TBrowseEdit*>(self)->BrowseIntoField();
            return LRESULT{0};
        });
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, EditProc, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

void TBrowseEdit::BrowseIntoField()
{
    if (const std::wstring path = Browse(); !path.empty())
        SetText(path);
    SetFocus(FEdit.Get());
}

bool TBrowseEdit::OwnsWindow(HWND window) const
{
    return window == Handle() || window == FEdit.Get() || window == FButton.Get();
}

void TBrowseEdit::Command(HWND from, WORD code)
{
    if (from == FButton.Get() && code == BN_CLICKED) {
        BrowseIntoField();
    } else if (from == FEdit.Get() && FFocusButtonFace && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        InvalidateRect(FEdit.Get(), nullptr, TRUE);
    }
}

HBRUSH TBrowseEdit::ControlColor(HWND from, HDC dc)
{
    if (from != FEdit.Get())
        return nullptr;
    if (FFocusButtonFace && GetFocus() == FEdit.Get())
        return SystemColors(dc, COLOR_BTNTEXT, COLOR_BTNFACE);
    return SystemColors(dc, COLOR_WINDOWTEXT, COLOR_WINDOW);
}

void TBrowseEdit::Place(const RECT& bounds)
{
    TControl::Place(bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const int buttonWidth = Scale(18);
    MoveWindow(FEdit.Get(), 0, 0, width - buttonWidth, height, TRUE);
    MoveWindow(FButton.Get(), width - buttonWidth, 0, buttonWidth, height, TRUE);
}

void TBrowseEdit::ChangeDpi(UINT dpi, HFONT font)
{
    TControl::ChangeDpi(dpi, font);
    SendMessageW(FEdit.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(FButton.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

TAdvFileNameEdit::TAdvFileNameEdit(const TControlDescription& description, const TCreateContext& context)
    : TBrowseEdit(description, context), FSaveDialog((description.Options & coSaveDialog) != 0)
{
    CreateHandles(description, context, SHACF_FILESYSTEM);
}

std::wstring TAdvFileNameEdit::Browse()
{
    // Relative paths in a field count from the form's base folder, as they do for a Run.
    return BrowseForFile(GetAncestor(Handle(), GA_ROOT), FSaveDialog,
                         FileDialogStart(BaseFolder(), Text()));
}

TAdvDirectoryEdit::TAdvDirectoryEdit(const TControlDescription& description, const TCreateContext& context)
    : TBrowseEdit(description, context), FBrowseDialogText(description.Text)
{
    CreateHandles(description, context, SHACF_FILESYS_DIRS);
}

std::wstring TAdvDirectoryEdit::Browse()
{
    return BrowseForFolder(GetAncestor(Handle(), GA_ROOT), FBrowseDialogText,
                           FolderDialogStart(BaseFolder(), Text()));
}
