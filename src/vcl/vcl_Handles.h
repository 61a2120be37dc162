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

struct TMenuTraits {
    using TValue = HMENU;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue menu) noexcept { return menu != nullptr; }
    static void Close(TValue menu) noexcept { DestroyMenu(menu); }
};

struct TAcceleratorTraits {
    using TValue = HACCEL;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue table) noexcept { return table != nullptr; }
    static void Close(TValue table) noexcept { DestroyAcceleratorTable(table); }
};

// A window's DC, from GetDC, given back with ReleaseDC.
struct TWindowDcTraits {
    struct TValue {
        HWND Window;
        HDC Dc;
    };
    static TValue Empty() noexcept { return {nullptr, nullptr}; }
    static bool IsOpen(TValue value) noexcept { return value.Dc != nullptr; }
    static void Close(TValue value) noexcept { ReleaseDC(value.Window, value.Dc); }
};

// An object selected into a DC, and the one it replaced, which goes back in.
struct TSelectionTraits {
    struct TValue {
        HDC Dc;
        HGDIOBJ Previous;
    };
    static TValue Empty() noexcept { return {nullptr, nullptr}; }
    static bool IsOpen(TValue value) noexcept { return value.Dc != nullptr && value.Previous != nullptr; }
    static void Close(TValue value) noexcept { SelectObject(value.Dc, value.Previous); }
};

// Owns a window and destroys it.
using TWindowHandle = TOwned<TWindowTraits>;
// Owns a GDI object (font, brush) and deletes it.
template <class T>
using TGdiObject = TOwned<TGdiObjectTraits<T>>;
// Owns a menu that no window holds and destroys it.
using TMenuHandle = TOwned<TMenuTraits>;
// Owns an accelerator table made at run time and destroys it.
using TAcceleratorTable = TOwned<TAcceleratorTraits>;
using TWindowDc = TOwned<TWindowDcTraits>;
using TSelectedObject = TOwned<TSelectionTraits>;

inline TWindowDc WindowDc(HWND window) noexcept
{
    return TWindowDc({window, GetDC(window)});
}

// Selects object into dc until the owner goes, then puts back what was there before.
inline TSelectedObject SelectInto(HDC dc, HGDIOBJ object) noexcept
{
    return TSelectedObject({dc, SelectObject(dc, object)});
}
