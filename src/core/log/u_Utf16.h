#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A character outside the Basic Multilingual Plane is two UTF-16 units, a high surrogate and a low
// one; it is one character to the caret, the selection, search and UI Automation. A surrogate
// without its other half (text from a broken decode) is a character of its own.
constexpr bool IsHighSurrogate(wchar_t c) noexcept
{
    return (static_cast<unsigned>(c) & 0xFC00u) == 0xD800u;
}

constexpr bool IsLowSurrogate(wchar_t c) noexcept
{
    return (static_cast<unsigned>(c) & 0xFC00u) == 0xDC00u;
}

// Whether a column of text lies between the two halves of a surrogate pair.
constexpr bool SplitsSurrogatePair(std::wstring_view text, size_t column) noexcept
{
    return column > 0 && column < text.size() && IsHighSurrogate(text[column - 1]) && IsLowSurrogate(text[column]);
}

// The surrogate pairs in text. Surrogates are rare: four units at a time are tested for any, and
// only words that hold one are looked at unit by unit.
inline size_t SurrogatePairs(std::wstring_view text) noexcept
{
    constexpr size_t Step = sizeof(std::uint64_t) / sizeof(wchar_t);
    static_assert(Step == 4, "UTF-16 units are 16 bits");
    constexpr std::uint64_t Ones = 0x0001000100010001u;
    constexpr std::uint64_t Highs = 0x8000800080008000u;
    size_t pairs = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (text.size() - at >= Step) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, sizeof(word));
            // Zero in every unit that is a surrogate, of either half.
            const std::uint64_t tested = (word & (Ones * 0xF800u)) ^ (Ones * 0xD800u);
            if (((tested - Ones) & ~tested & Highs) == 0) {
                at += Step;
                continue;
            }
        }
        // A pair is counted at its low half, whose word is always looked at here.
        for (const size_t end = std::min(at + Step, text.size()); at < end; ++at)
            pairs += SplitsSurrogatePair(text, at) ? 1 : 0;
    }
    return pairs;
}
