#pragma once

#include <windows.h>

#include <uxtheme.h>

#include <iterator>

// The system's colours of a high-contrast scheme, set for as long as a test needs them.
struct TSchemeColor {
    int Element;
    COLORREF Color;
};

// Windows' "High Contrast Black", as far as the window uses it.
const TSchemeColor HighContrastBlack[] = {
    {COLOR_WINDOW, RGB(0, 0, 0)},           {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(0, 0, 0)},          {COLOR_BTNTEXT, RGB(255, 255, 255)},
    {COLOR_HIGHLIGHT, RGB(0, 255, 255)},    {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},
    {COLOR_GRAYTEXT, RGB(0, 255, 0)},       {COLOR_3DHILIGHT, RGB(255, 255, 255)},
    {COLOR_3DLIGHT, RGB(192, 192, 192)},    {COLOR_3DSHADOW, RGB(128, 128, 128)},
    {COLOR_3DDKSHADOW, RGB(255, 255, 255)}, {COLOR_WINDOWFRAME, RGB(255, 255, 255)},
    {COLOR_SCROLLBAR, RGB(0, 0, 0)},        {COLOR_MENU, RGB(0, 0, 0)},
    {COLOR_MENUTEXT, RGB(255, 255, 255)},   {COLOR_ACTIVECAPTION, RGB(128, 0, 128)},
    {COLOR_CAPTIONTEXT, RGB(255, 255, 255)}, {COLOR_INACTIVECAPTION, RGB(0, 128, 0)},
    {COLOR_INACTIVECAPTIONTEXT, RGB(255, 255, 255)}, {COLOR_APPWORKSPACE, RGB(0, 0, 0)},
};

// Sets the scheme's system colours, which every window hears of, and puts the earlier ones back.
class TColorScheme {
public:
    explicit TColorScheme(const TSchemeColor (&scheme)[std::size(HighContrastBlack)])
    {
        for (size_t i = 0; i < std::size(scheme); ++i) {
            FElements[i] = scheme[i].Element;
            FEarlier[i] = GetSysColor(scheme[i].Element);
            FColors[i] = scheme[i].Color;
        }
        SetSysColors(static_cast<int>(std::size(FElements)), FElements, FColors);
    }
    ~TColorScheme() { SetSysColors(static_cast<int>(std::size(FElements)), FElements, FEarlier); }
    TColorScheme(const TColorScheme&) = delete;
    TColorScheme& operator=(const TColorScheme&) = delete;

private:
    int FElements[std::size(HighContrastBlack)]{};
    COLORREF FColors[std::size(HighContrastBlack)]{};
    COLORREF FEarlier[std::size(HighContrastBlack)]{};
};

inline BOOL CALLBACK TurnStylesOff(HWND window, LPARAM)
{
    SetWindowTheme(window, L"", L"");
    return TRUE;
}

// A high-contrast scheme turns the visual styles off, which the windows hear of.
inline void TurnStylesOffIn(HWND window)
{
    SetWindowTheme(window, L"", L"");
    EnumChildWindows(window, TurnStylesOff, 0);
}
