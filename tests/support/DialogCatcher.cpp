#include "DialogCatcher.h"

#include "WindowQueries.h"

#include <commctrl.h>

#include <utility>

namespace {

// Keeps the longest text met so far in the string behind context; of two equally long ones the
// first stays. Icons are static controls too and are passed over.
BOOL CALLBACK FindMessageText(HWND child, LPARAM context)
{
    if (IsOfClass(child, L"Static") && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
        const std::wstring text = WindowText(child);
        auto& longest = *reinterpret_cast<std::wstring*>(context);
        if (text.size() > longest.size())
            longest = text;
    }
    return TRUE;
}

BOOL CALLBACK FindListView(HWND child, LPARAM context)
{
    if (!IsOfClass(child, L"SysListView32"))
        return TRUE;
    *reinterpret_cast<HWND*>(context) = child;
    // Ends the enumeration, so the first list view found is the one used.
    return FALSE;
}

// The name field: the dialog's first visible edit box (the file type box takes no typing).
BOOL CALLBACK FindNameField(HWND child, LPARAM context)
{
    if (!IsOfClass(child, L"Edit") || !IsWindowVisible(child))
        return TRUE;
    *reinterpret_cast<HWND*>(context) = child;
    return FALSE;
}

// The list view is the dialog's, in this process: its items can be read directly.
std::vector<std::wstring> ListViewItems(HWND dialog)
{
    HWND list = nullptr;
    EnumChildWindows(dialog, FindListView, reinterpret_cast<LPARAM>(&list));
    std::vector<std::wstring> items;
    // A dialog without a list view, such as a message box, counts as 0 items.
    const auto count = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = L"";
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        items.emplace_back(text);
    }
    return items;
}

// Until the dialog is closed, or a dialog of its own over it (a question it asks) has disabled it.
void WaitWhileOpen(HWND dialog, int ms, const std::atomic<bool>& stop)
{
    for (int waited = 0; IsWindow(dialog) && IsWindowEnabled(dialog) && !stop && waited < ms; waited += 10)
        Sleep(10);
}

} // namespace

TDialogCatcher::TDialogCatcher(int command, const wchar_t* caption, std::wstring typed)
    : FCommand(command), FCaption(caption), FTyped(std::move(typed)), FWatcher([this] { Watch(); })
{
}

TDialogCatcher::~TDialogCatcher()
{
    FStop = true;
    // The watcher may be asking a window of this thread for its caption: it is answered meanwhile.
    while (!FDone) {
        MSG message;
        // Peeking delivers messages sent from other threads; the flags leave posted ones in the
        // queue.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(1);
    }
    FWatcher.join();
}

std::vector<TDialogCatcher::TSeen> TDialogCatcher::Seen() const
{
    const std::lock_guard<std::mutex> hold(FLock);
    return FSeen;
}

void TDialogCatcher::Watch()
{
    while (!FStop) {
        if (const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", FCaption)) {
            // A file dialog fills its view as it opens.
            Sleep(200);
            std::wstring text;
            EnumChildWindows(dialog, FindMessageText, reinterpret_cast<LPARAM>(&text));
            {
                const std::lock_guard<std::mutex> hold(FLock);
                FSeen.push_back({WindowText(dialog), text, ListViewItems(dialog)});
            }
            HWND nameField = nullptr;
            if (!FTyped.empty())
                EnumChildWindows(dialog, FindNameField, reinterpret_cast<LPARAM>(&nameField));
            if (nameField)
                SetWindowTextW(nameField, FTyped.c_str());
            // OK in a box of Yes and No (a question such as "replace it?") is its first button, Yes.
            const int command = FCommand == IDOK && !GetDlgItem(dialog, IDOK) && GetDlgItem(dialog, IDYES) ? IDYES : FCommand;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
            WaitWhileOpen(dialog, 5000, FStop);
            if (IsWindow(dialog) && IsWindowEnabled(dialog))
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            WaitWhileOpen(dialog, 5000, FStop);
        }
        Sleep(20);
    }
    FDone = true;
}
