#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// What the screen shows of a window's client area, row by row.
std::vector<std::uint32_t> ScreenPixels(HWND window);
