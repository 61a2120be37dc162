#pragma once

#include "u_InterfacePtr.h"

#include <windows.h>

#include <oleacc.h>

#include <string>

// Gives a window's accessible object a name other than its text, through the system's annotation
// service (which UI Automation reads as well), and takes it back when the owner goes. Where the
// system offers no annotation, the window keeps the name that it has: an accessible name is worth
// having, but not worth failing the window for.
class TAccessibleName {
public:
    TAccessibleName() noexcept = default;
    TAccessibleName(const TAccessibleName&) = delete;
    TAccessibleName& operator=(const TAccessibleName&) = delete;
    ~TAccessibleName() { Reset(); }

    void Set(HWND window, const std::wstring& name);
    void Reset() noexcept;

private:
    TInterfacePtr<IAccPropServices> FServices;
    HWND FWindow = nullptr;
};
