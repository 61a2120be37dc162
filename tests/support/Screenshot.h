#pragma once

#include <windows.h>

#include <string>

// Saves what the screen shows of a window's client area as a PNG file.
void SaveWindowScreenshot(HWND window, const std::wstring& pngPath);
// Saves what the screen shows in the rectangle, in screen coordinates, as a PNG file.
void SaveScreenScreenshot(const RECT& bounds, const std::wstring& pngPath);

// The build's folder for screenshots, beside its bin folder, ending in "\".
std::wstring ScreenshotFolder();
