#pragma once

#include "u_Owned.h"

#include <windows.h>

struct TKernelHandleTraits {
    using TValue = HANDLE;
    static TValue Empty() noexcept { return INVALID_HANDLE_VALUE; }
    // cppcheck-suppress knownConditionTrueFalse ; CreateFile fails with INVALID_HANDLE_VALUE, most other calls with null
    static bool IsOpen(TValue handle) noexcept { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    static void Close(TValue handle) noexcept { CloseHandle(handle); }
};

// Owns one kernel handle and closes it. Empty is INVALID_HANDLE_VALUE; a null handle counts as empty too.
using THandle = TOwned<TKernelHandleTraits>;
