#pragma once

#include "u_Owned.h"

#include <objbase.h>

// Memory that COM handed out (CoTaskMemAlloc), freed with CoTaskMemFree.
template <class T>
struct TCoTaskMemTraits {
    using TValue = T*;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue memory) noexcept { return memory != nullptr; }
    static void Close(TValue memory) noexcept { CoTaskMemFree(memory); }
};

template <class T>
using TCoTaskMem = TOwned<TCoTaskMemTraits<T>>;
