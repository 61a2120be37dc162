#include "DialogCatcher.h"

#include "WindowQueries.h"

namespace {

struct TSearch {
    DWORD Process;
    HWND Found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<TSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.Process && IsWindowVisible(window) && IsOfClass(window, L"#32770")) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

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

} // namespace

TDialogCatcher::TDialogCatcher() : FWatcher([this] { Watch(); }) {}

TDialogCatcher::~TDialogCatcher()
{
    FStop = true;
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
        TSearch search{GetCurrentProcessId(), nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.Found) {
            std::wstring text;
            EnumChildWindows(search.Found, FindMessageText, reinterpret_cast<LPARAM>(&text));
            {
                const std::lock_guard<std::mutex> hold(FLock);
                FSeen.push_back({WindowText(search.Found), text});
            }
            SendMessageW(search.Found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            while (IsWindow(search.Found) && !FStop)
                Sleep(10);
        }
        Sleep(20);
    }
}
