#pragma once

#include <windows.h>

#include <string_view>

// What the platform's own text drawing makes of a text, to hold the log's drawing against.
class TScreenDc {
public:
    explicit TScreenDc(HFONT font) : FDc(CreateCompatibleDC(nullptr)), FPrevious(SelectObject(FDc, font)) {}
    ~TScreenDc()
    {
        SelectObject(FDc, FPrevious);
        DeleteDC(FDc);
    }
    TScreenDc(const TScreenDc&) = delete;
    TScreenDc& operator=(const TScreenDc&) = delete;
    HDC Get() const { return FDc; }

private:
    HDC FDc;
    HGDIOBJ FPrevious;
};

inline HFONT FontOf(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

// The left margin an edit box, or the log, leaves before its text.
inline int LeftMargin(HWND window)
{
    return LOWORD(SendMessageW(window, EM_GETMARGINS, 0, 0));
}

inline TEXTMETRICW MetricsOf(HFONT font)
{
    const TScreenDc dc(font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    return metrics;
}

// The width DrawText gives a line, tabs expanded.
inline int DrawnWidth(HFONT font, std::wstring_view text)
{
    const TScreenDc dc(font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.Get(), text.data(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    return r.right - r.left;
}

inline SCROLLINFO ScrollInfoOf(HWND window, int bar)
{
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    return info;
}
