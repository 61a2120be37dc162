#pragma once

#include <utility>

// Owns one platform object and lets it go when the owner goes. Traits gives the object's type,
// its empty value, how to tell an object from empty, and how to let it go.
template <class Traits>
class TOwned {
public:
    using TValue = typename Traits::TValue;

    TOwned() noexcept = default;
    explicit TOwned(TValue value) noexcept : FValue(value) {}
    TOwned(TOwned&& other) noexcept : FValue(std::exchange(other.FValue, Traits::Empty())) {}
    TOwned& operator=(TOwned&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FValue, Traits::Empty()));
        return *this;
    }
    TOwned(const TOwned&) = delete;
    TOwned& operator=(const TOwned&) = delete;
    ~TOwned() { Reset(); }

    TValue Get() const noexcept { return FValue; }
    bool IsOpen() const noexcept { return Traits::IsOpen(FValue); }

    // Gives the object up without letting it go: someone else has let it go, or will.
    TValue Release() noexcept { return std::exchange(FValue, Traits::Empty()); }

    void Reset(TValue value = Traits::Empty()) noexcept
    {
        if (Traits::IsOpen(FValue))
            Traits::Close(FValue);
        FValue = value;
    }

private:
    TValue FValue = Traits::Empty();
};
