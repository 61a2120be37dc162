#include "DialogCatcher.h"

#include "WindowQueries.h"

namespace {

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
        if (const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770")) {
            std::wstring text;
            EnumChildWindows(dialog, FindMessageText, reinterpret_cast<LPARAM>(&text));
            {
                const std::lock_guard<std::mutex> hold(FLock);
                FSeen.push_back({WindowText(dialog), text});
            }
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            while (IsWindow(dialog) && !FStop)
                Sleep(10);
        }
        Sleep(20);
    }
}
