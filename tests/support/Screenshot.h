#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// What the screen shows of a window's client area, row by row.
std::vector<std::uint32_t> ScreenPixels(HWND window);

// Saves what the screen shows of a window's client area as a PNG file.
void SaveWindowScreenshot(HWND window, const std::wstring& pngPath);
// Saves what the screen shows in the rectangle, in screen coordinates, as a PNG file.
void SaveScreenScreenshot(const RECT& bounds, const std::wstring& pngPath);

// The build's folder for screenshots, beside its bin folder, ending in "\".
std::wstring ScreenshotFolder();
