#pragma once

#include <windows.h>

#include <string>

// What a client of UI Automation in another apartment learns of a window, through the platform's
// node functions, which ask the window with WM_GETOBJECT.
struct TClientView {
    bool Missing = false; // the platform lacks the node functions
    HRESULT Found = E_FAIL;
    std::wstring Name;
    LONG ControlType = 0;
};

// Asks from a thread of its own, as a client must: the window's thread meanwhile serves the questions.
TClientView AskAsAClient(HWND window);
