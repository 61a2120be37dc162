#pragma once

#include "WindowQueries.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>

#include <string>
#include <thread>
#include <vector>

struct TMenuItemSeen {
    std::wstring Text; // empty for a separator
    bool Grayed = false;
    bool operator==(const TMenuItemSeen&) const = default;
};

inline void PrintTo(const TMenuItemSeen& item, std::ostream* out)
{
    *out << ::testing::PrintToString(item.Text) << (item.Grayed ? " (grayed)" : "");
}

namespace ContextMenuDetail {

// Opens the window's context menu as Shift+F10 does, and has the user act on it once it is open.
template <class Act>
void WithContextMenu(HWND window, Act act)
{
    std::thread user([&act] {
        HWND popup = nullptr;
        for (int waited = 0; waited < 250 && !popup; ++waited) {
            Sleep(20);
            popup = FindTopLevelWindow(GetCurrentProcessId(), L"#32768");
        }
        act(popup);
    });
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(-1, -1));
    user.join();
}

} // namespace ContextMenuDetail

// The items of the window's context menu, as it shows them, read while it is open; then it is closed.
inline std::vector<TMenuItemSeen> ContextMenuItems(HWND window)
{
    std::vector<TMenuItemSeen> items;
    ContextMenuDetail::WithContextMenu(window, [&items](HWND popup) {
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[256] = L"";
            MENUITEMINFOW item{};
            item.cbSize = sizeof(item);
            item.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
            item.dwTypeData = text;
            item.cch = 256;
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
            // A separator is no item to choose, greyed or not.
            items.push_back({text, (item.fType & MFT_SEPARATOR) == 0 && (item.fState & MFS_GRAYED) != 0});
        }
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    return items;
}

// Opens the window's context menu and picks an item by its access key.
inline void ChooseFromContextMenu(HWND window, WPARAM accessKey)
{
    ContextMenuDetail::WithContextMenu(window, [accessKey](HWND popup) { PostMessageW(popup, WM_KEYDOWN, accessKey, 0); });
}
