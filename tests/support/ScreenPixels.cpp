/*
 * Copies the window's part of the screen into a memory bitmap, so whatever covers the window is in
 * the pixels too.
 */
#include "ScreenPixels.h"

#include "Bitmap.h"

std::vector<std::uint32_t> ScreenPixels(HWND window)
{
    RECT bounds{};
    GetClientRect(window, &bounds);
    // Maps the rectangle's two corners from the window's client area to the screen.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const TBitmap shown(width, height);
    const HDC screen = GetDC(nullptr);
    BitBlt(shown.Dc(), 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return shown.Pixels();
}
