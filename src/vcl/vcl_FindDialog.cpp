#include "vcl_FindDialog.h"

#include "u_Exception.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <iterator>
#include <utility>

struct TFindDialog::TRequest {
    FINDREPLACEW Fields{};
    static constexpr size_t WhatLength = 512;
    wchar_t What[WhatLength] = L"";
};

TFindDialog::TFindDialog(TModelessDialogs dialogs)
    : FRequest(std::make_unique<TRequest>()), FDialogs(std::move(dialogs))
{
}

TFindDialog::~TFindDialog()
{
    Close();
}

UINT TFindDialog::Message()
{
    static const UINT message = RegisterWindowMessageW(FINDMSGSTRINGW);
    return message;
}

void TFindDialog::Show(HWND owner, const TTextSearch& search)
{
    if (FDialog) {
        if (!search.What.empty())
            SetDlgItemTextW(FDialog, edt1, search.What.c_str());
        SetActiveWindow(FDialog);
        return;
    }
    const size_t length = std::min(search.What.size(), std::size(FRequest->What) - 1);
    std::copy_n(search.What.begin(), length, FRequest->What);
    FRequest->What[length] = L'\0';
    FINDREPLACEW& fields = FRequest->Fields;
    fields = {};
    fields.lStructSize = sizeof(fields);
    fields.hwndOwner = owner;
    fields.Flags = (search.Down ? FR_DOWN : 0) | (search.MatchCase ? FR_MATCHCASE : 0) |
                   (search.WholeWord ? FR_WHOLEWORD : 0);
    fields.lpstrFindWhat = FRequest->What;
    fields.wFindWhatLen = static_cast<WORD>(std::size(FRequest->What));
    FDialog = FindTextW(&fields);
    if (!FDialog)
        throw Exception(L"The Find dialog failed to open");
    // Its keys (Tab, Enter, Esc, the access keys) work only through the loop's dialog messages.
    FDialogs.Add(FDialog);
}

void TFindDialog::Close()
{
    if (!FDialog)
        return;
    FDialogs.Remove(FDialog);
    if (IsWindow(FDialog))
        DestroyWindow(FDialog);
    FDialog = nullptr;
}

std::optional<TTextSearch> TFindDialog::Request(LPARAM lParam)
{
    // Any process can post the registered message: only the dialog's own request, while it is open,
    // is read.
    if (!FDialog || lParam != reinterpret_cast<LPARAM>(&FRequest->Fields))
        return std::nullopt;
    const FINDREPLACEW& request = FRequest->Fields;
    if (request.Flags & FR_DIALOGTERM) {
        // The dialog is on its way out by itself.
        FDialogs.Remove(FDialog);
        FDialog = nullptr;
        return std::nullopt;
    }
    if (!(request.Flags & FR_FINDNEXT))
        return std::nullopt;
    return TTextSearch{request.lpstrFindWhat, (request.Flags & FR_MATCHCASE) != 0,
                       (request.Flags & FR_WHOLEWORD) != 0, (request.Flags & FR_DOWN) != 0};
}

std::optional<TTextSearch> TFindDialog::Shown() const
{
    if (!FDialog)
        return std::nullopt;
    wchar_t what[TRequest::WhatLength] = L"";
    GetDlgItemTextW(FDialog, edt1, what, static_cast<int>(std::size(what)));
    return TTextSearch{what, IsDlgButtonChecked(FDialog, chx2) == BST_CHECKED,
                       IsDlgButtonChecked(FDialog, chx1) == BST_CHECKED, IsDlgButtonChecked(FDialog, rad1) != BST_CHECKED};
}
