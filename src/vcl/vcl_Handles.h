#pragma once

#include <windows.h>

#include <utility>

// Owns a window and destroys it.
class TWindowHandle {
public:
    TWindowHandle() noexcept = default;
    explicit TWindowHandle(HWND window) noexcept : FWindow(window) {}
    TWindowHandle(TWindowHandle&& other) noexcept : FWindow(std::exchange(other.FWindow, nullptr)) {}
    TWindowHandle& operator=(TWindowHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FWindow, nullptr));
        return *this;
    }
    TWindowHandle(const TWindowHandle&) = delete;
    TWindowHandle& operator=(const TWindowHandle&) = delete;
    ~TWindowHandle() { Reset(); }

    HWND Get() const noexcept { return FWindow; }
    void Reset(HWND window = nullptr) noexcept
    {
        if (FWindow && IsWindow(FWindow))
            DestroyWindow(FWindow);
        FWindow = window;
    }

private:
    HWND FWindow = nullptr;
};

// Owns a GDI object (font, brush) and deletes it.
template <class T>
class TGdiObject {
public:
    TGdiObject() noexcept = default;
    explicit TGdiObject(T object) noexcept : FObject(object) {}
    TGdiObject(TGdiObject&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    TGdiObject& operator=(TGdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FObject, nullptr));
        return *this;
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    ~TGdiObject() { Reset(); }

    T Get() const noexcept { return FObject; }
    void Reset(T object = nullptr) noexcept
    {
        if (FObject)
            DeleteObject(FObject);
        FObject = object;
    }

private:
    T FObject = nullptr;
};
