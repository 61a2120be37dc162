#pragma once

#include <windows.h>

// Lengths are designed at 96 DPI, the DPI of 100% display scaling.
inline constexpr UINT DesignDpi = USER_DEFAULT_SCREEN_DPI;

// A length designed at 96 DPI, in pixels at the given DPI.
inline int ScaleToDpi(int lengthAt96, UINT dpi)
{
    return MulDiv(lengthAt96, static_cast<int>(dpi), static_cast<int>(DesignDpi));
}
