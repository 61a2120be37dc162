/*
 * Asks UI Automation for a window's name and control type on a second thread, while the calling
 * thread goes on serving messages. The questions arrive as messages to the window's thread, so
 * that thread should be the caller, and it pumps until the client sets done. Only the client
 * writes the view, and the caller reads it after the join, so it needs no lock.
 */
#include "AutomationClient.h"

#include "vcl_Application.h"
#include "vcl_UiAutomation.h"

#include <objbase.h>

#include <atomic>
#include <thread>

TClientView AskAsAClient(HWND window)
{
    TClientView view;
    std::atomic<bool> done{false};
    std::thread client([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Finds the DLL only if the process has loaded it already, and adds no reference to it.
        const HMODULE module = GetModuleHandleW(L"uiautomationcore.dll");
        using TNodeFromHandle = HRESULT(WINAPI*)(HWND, HANDLE*);
        using TGetPropertyValue = HRESULT(WINAPI*)(HANDLE, PROPERTYID, VARIANT*);
        using TNodeRelease = BOOL(WINAPI*)(HANDLE);
        const auto nodeFromHandle =
            reinterpret_cast<TNodeFromHandle>(reinterpret_cast<void*>(GetProcAddress(module, "UiaNodeFromHandle")));
        const auto getPropertyValue =
            reinterpret_cast<TGetPropertyValue>(reinterpret_cast<void*>(GetProcAddress(module, "UiaGetPropertyValue")));
        const auto nodeRelease =
            reinterpret_cast<TNodeRelease>(reinterpret_cast<void*>(GetProcAddress(module, "UiaNodeRelease")));
        HANDLE node = nullptr;
        view.Missing = !nodeFromHandle || !getPropertyValue || !nodeRelease;
        if (!view.Missing)
            view.Found = nodeFromHandle(window, &node);
        if (!view.Missing && SUCCEEDED(view.Found)) {
            VARIANT value;
            if (SUCCEEDED(getPropertyValue(node, Uia::NamePropertyId, &value)) && value.vt == VT_BSTR)
                view.Name = value.bstrVal;
            // Frees the name, copied by now, and leaves the VARIANT empty for the next question.
            VariantClear(&value);
            if (SUCCEEDED(getPropertyValue(node, Uia::ControlTypePropertyId, &value)) && value.vt == VT_I4)
                view.ControlType = value.lVal;
            nodeRelease(node);
        }
        CoUninitialize();
        done = true;
    });
    while (!done) {
        // Waits for no handle, just for input; the 10 ms limit lets the loop notice done when no
        // message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Application().ProcessMessages();
    }
    client.join();
    return view;
}
