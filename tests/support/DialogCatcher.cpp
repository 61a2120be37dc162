#include "DialogCatcher.h"

namespace {

std::wstring WindowText(HWND window)
{
    wchar_t text[1024];
    const int length = GetWindowTextW(window, text, 1024);
    return std::wstring(text, static_cast<size_t>(length));
}

struct TSearch {
    DWORD Process;
    HWND Found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<TSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t windowClass[16];
    GetClassNameW(window, windowClass, 16);
    if (process == search.Process && IsWindowVisible(window) && std::wstring(windowClass) == L"#32770") {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindMessageText(HWND child, LPARAM context)
{
    wchar_t windowClass[16];
    GetClassNameW(child, windowClass, 16);
    if (std::wstring(windowClass) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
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
