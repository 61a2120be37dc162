#pragma once

#include <unknwn.h>

#include <utility>

// Holds one reference to a reference-counted interface and releases it when let go.
template <class T>
class TInterfacePtr {
public:
    TInterfacePtr() noexcept = default;
    // Takes over a reference the caller already holds.
    static TInterfacePtr Adopt(T* pointer) noexcept
    {
        TInterfacePtr holder;
        holder.FPointer = pointer;
        return holder;
    }
    TInterfacePtr(const TInterfacePtr& other) noexcept : FPointer(other.FPointer)
    {
        if (FPointer)
            FPointer->AddRef();
    }
    TInterfacePtr(TInterfacePtr&& other) noexcept : FPointer(std::exchange(other.FPointer, nullptr)) {}
    // A holder of a derived class gives up its reference to a holder of its interface.
    template <class U>
    // cppcheck-suppress noExplicitConstructor ; it converts implicitly, as the pointers it holds do
    TInterfacePtr(TInterfacePtr<U>&& other) noexcept : FPointer(other.Detach())
    {
    }
    TInterfacePtr& operator=(TInterfacePtr other) noexcept
    {
        std::swap(FPointer, other.FPointer);
        return *this;
    }
    ~TInterfacePtr() { Reset(); }

    void Reset() noexcept
    {
        if (T* pointer = std::exchange(FPointer, nullptr))
            pointer->Release();
    }

    // For a call that hands out a new reference through an out-parameter.
    T** Put() noexcept
    {
        Reset();
        return &FPointer;
    }
    T* Detach() noexcept { return std::exchange(FPointer, nullptr); }
    T* Get() const noexcept { return FPointer; }
    T* operator->() const noexcept { return FPointer; }
    explicit operator bool() const noexcept { return FPointer != nullptr; }

private:
    T* FPointer = nullptr;
};
