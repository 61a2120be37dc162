#pragma once

#include <windows.h>

#include <string>

// A window's text, asked of the window itself, so that it works for windows of other processes too.
inline std::wstring WindowText(HWND window)
{
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

inline bool IsOfClass(HWND window, const wchar_t* windowClass)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    return lstrcmpiW(name, windowClass) == 0;
}

struct TTopLevelSearch {
    DWORD Process;
    const wchar_t* WindowClass;
    const wchar_t* Caption; // nullptr: any caption
    HWND Found;
};

inline BOOL CALLBACK MatchTopLevelWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<TTopLevelSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.Process && IsWindowVisible(window) && IsOfClass(window, search.WindowClass) &&
        (!search.Caption || WindowText(window) == search.Caption)) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

// A shown top-level window of the given process and class, and caption if one is named; or nullptr.
inline HWND FindTopLevelWindow(DWORD process, const wchar_t* windowClass, const wchar_t* caption = nullptr)
{
    TTopLevelSearch search{process, windowClass, caption, nullptr};
    EnumWindows(MatchTopLevelWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}
