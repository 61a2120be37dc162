#pragma once

#include "Bitmap.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// What the screen shows of a window's client area, row by row: under Wine, what X shows, which a
// window's own DC does not tell (it gives what was drawn, shown or not).
inline std::vector<std::uint32_t> ScreenPixels(HWND window)
{
    RECT bounds{};
    GetClientRect(window, &bounds);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const TBitmap shown(width, height);
    const HDC screen = GetDC(nullptr);
    BitBlt(shown.Dc(), 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return shown.Pixels();
}
