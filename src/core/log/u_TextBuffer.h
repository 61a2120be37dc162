#pragma once

#include <cstddef>
#include <string_view>

// Characters one after another, in address space reserved ahead and committed as the text grows:
// growing within the reservation copies nothing, and never needs the old and the new room at once.
// Beyond the reservation, the text moves to one twice as large, never larger than its ceiling.
class TTextBuffer {
public:
    TTextBuffer() = default;
    ~TTextBuffer();
    TTextBuffer(const TTextBuffer&) = delete;
    TTextBuffer& operator=(const TTextBuffer&) = delete;
    TTextBuffer(TTextBuffer&& other) noexcept;
    TTextBuffer& operator=(TTextBuffer&& other) noexcept;

    size_t Size() const noexcept { return FSize; }
    std::wstring_view View() const noexcept { return {FData, FSize}; }
    // Reserves room for capacity characters in all; raises std::bad_alloc when there is none.
    void Reserve(size_t capacity);
    // The most characters it will hold: growth reserves no more room than that.
    void SetCeiling(size_t characters) noexcept { FCeiling = characters; }
    // Makes sure of room for characters in all, reserving twice as much as before where it grows;
    // raises std::bad_alloc when there is none.
    void Grow(size_t characters);
    void Append(std::wstring_view text);
    // Keeps the first count characters.
    void Truncate(size_t count) noexcept;
    // Keeps what is committed, for the next text to fill.
    void Clear() noexcept { FSize = 0; }

private:
    void Commit(size_t characters);

    wchar_t* FData = nullptr;
    size_t FSize = 0;
    size_t FCommitted = 0; // characters
    size_t FReserved = 0;  // characters
    size_t FCeiling = static_cast<size_t>(-1) / sizeof(wchar_t);
};
