#include "vcl_Window.h"

#include "u_Exception.h"
#include "u_SystemText.h"

#include <string>

void RegisterWindowClass(WNDCLASSEXW windowClass)
{
    windowClass.cbSize = sizeof(windowClass);
    windowClass.hInstance = GetModuleHandleW(nullptr);
    if (!RegisterClassExW(&windowClass))
        throw Exception(L"Cannot register the window class " + std::wstring(windowClass.lpszClassName) + L": " +
                        SystemErrorText(GetLastError()));
}

TWindowOwner::~TWindowOwner()
{
    FWindow.Reset();
}

void TWindowOwner::TakeHandle(HWND window, const wchar_t* what)
{
    if (!window)
        throw Exception(L"Cannot create " + std::wstring(what) + L": " + SystemErrorText(GetLastError()));
    if (FWindow.Get() != window)
        FWindow.Reset(window);
}

void TWindowOwner::DestroyHandle() noexcept
{
    FWindow.Reset();
}

LRESULT TWindowOwner::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(Handle(), message, wParam, lParam);
}
