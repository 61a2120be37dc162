#pragma once

#include "u_Owned.h"

#include <windows.h>

struct TWindowTraits {
    using TValue = HWND;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue window) noexcept { return window && IsWindow(window); }
    static void Close(TValue window) noexcept { DestroyWindow(window); }
};

template <class T>
struct TGdiObjectTraits {
    using TValue = T;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue object) noexcept { return object != nullptr; }
    static void Close(TValue object) noexcept { DeleteObject(object); }
};

// Owns a window and destroys it.
using TWindowHandle = TOwned<TWindowTraits>;
// Owns a GDI object (font, brush) and deletes it.
template <class T>
using TGdiObject = TOwned<TGdiObjectTraits<T>>;
