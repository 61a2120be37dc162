#pragma once

#include <windows.h>

#include <utility>

// Owns one kernel handle and closes it. Empty is INVALID_HANDLE_VALUE; a null handle counts as empty too.
class THandle {
public:
    THandle() noexcept = default;
    explicit THandle(HANDLE handle) noexcept : FHandle(handle) {}
    THandle(THandle&& other) noexcept : FHandle(std::exchange(other.FHandle, INVALID_HANDLE_VALUE)) {}
    THandle& operator=(THandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FHandle, INVALID_HANDLE_VALUE));
        return *this;
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() { Reset(); }

    HANDLE Get() const noexcept { return FHandle; }
    bool IsOpen() const noexcept { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }

    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept
    {
        if (IsOpen())
            CloseHandle(FHandle);
        FHandle = handle;
    }

private:
    HANDLE FHandle = INVALID_HANDLE_VALUE;
};
