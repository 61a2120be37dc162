#pragma once

#include <windows.h>

#include <string>

// Saves what the screen shows of a window's client area as a PNG file.
void SaveWindowScreenshot(HWND window, const std::wstring& pngPath);
