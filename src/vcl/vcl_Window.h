#pragma once

#include "vcl_ExceptionReport.h"
#include "vcl_Handles.h"
#include "vcl_Object.h"

#include <windows.h>

#include <type_traits>

// Registers a window class of this module; cbSize and hInstance are filled in. Raises Exception with
// the system's text when the system refuses it.
void RegisterWindowClass(WNDCLASSEXW windowClass);

template <class T>
LRESULT CALLBACK BoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// Owns a window, which goes with its owner. A window of one of our classes is also bound to its
// owner (BoundWindowProc): the owner handles its messages from WM_NCCREATE to WM_NCDESTROY.
class TWindowOwner : public TObject {
public:
    HWND Handle() const noexcept { return FWindow.Get(); }

protected:
    TWindowOwner() = default;
    // Destroys the window here rather than in the member's destructor, so that its last messages find
    // the owner's members alive. They reach this class's handler only: a derived class is gone by now.
    ~TWindowOwner() override;

    // Takes the window that CreateWindowEx made (a bound one is the owner's since WM_NCCREATE), or
    // raises Exception with the system's text when it made none.
    void TakeHandle(HWND window, const wchar_t* what);
    // Destroys the window now: for the destructor of a derived owner whose handler must see the
    // window go while the derived class's members are still there.
    void DestroyHandle() noexcept;

    // The messages of a bound window. Exceptions go to the standard report.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    template <class T>
    friend LRESULT CALLBACK BoundWindowProc(HWND, UINT, WPARAM, LPARAM) noexcept;

    TWindowHandle FWindow;
};

// The window procedure of each window class of ours, T being the class of the owners its windows
// have. CreateWindowEx is handed the owner as its creation parameter; the owner must be whole by
// then, so the most-derived class creates the window.
template <class T>
LRESULT CALLBACK BoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    static_assert(std::is_base_of_v<TWindowOwner, T>);
    if (message == WM_NCCREATE) {
        T* created = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        static_cast<TWindowOwner&>(*created).FWindow.Reset(window);
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO comes first) and after WM_NCDESTROY have no owner.
    T* bound = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!bound)
        return DefWindowProcW(window, message, wParam, lParam);
    TWindowOwner& owner = *bound;
    const LRESULT result = ReportingExceptions([&] { return owner.HandleMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner.FWindow.Release();
    }
    return result;
}

// The name of the window class whose procedure binds each window to its T (BoundWindowProc), once
// registered: at the first call, describe fills in the rest of the class (style, cursor, brush, icon).
template <class T, class Describe>
const wchar_t* BoundWindowClass(const wchar_t* name, Describe describe)
{
    static const wchar_t* const registered = [&] {
        WNDCLASSEXW windowClass{};
        describe(windowClass);
        windowClass.lpfnWndProc = BoundWindowProc<T>;
        windowClass.lpszClassName = name;
        RegisterWindowClass(windowClass);
        return name;
    }();
    return registered;
}
