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
