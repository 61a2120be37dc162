#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

// Where the next CR or LF from from lies in text, or the text's size; seen gathers the bits of the
// characters before it. Text is mostly plain characters, and both CR and LF lie below 0x0E: one
// subtraction tells whether any of the characters in a 64-bit word does, so they are looked at a word
// at a time.
template <typename TChar>
size_t NextLineBreak(std::basic_string_view<TChar> text, size_t from, std::uint64_t& seen) noexcept
{
    constexpr size_t Step = sizeof(std::uint64_t) / sizeof(TChar);
    // One in the lowest bit of every character, and one in the highest.
    constexpr std::uint64_t Ones = ~std::uint64_t{0} / ((std::uint64_t{1} << (8 * sizeof(TChar))) - 1);
    constexpr std::uint64_t Highs = Ones << (8 * sizeof(TChar) - 1);
    using TUnit = std::make_unsigned_t<TChar>;
    const TChar* const data = text.data();
    size_t at = from;
    while (at < text.size()) {
        if (text.size() - at >= Step) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof(word));
            if (((word - Ones * 0x0E) & ~word & Highs) == 0) {
                seen |= word;
                at += Step;
                continue;
            }
        }
        // A control character among these, or the last few: one at a time.
        for (const size_t end = std::min(at + Step, text.size()); at < end; ++at) {
            if (data[at] == TChar{'\r'} || data[at] == TChar{'\n'})
                return at;
            seen |= static_cast<TUnit>(data[at]);
        }
    }
    return at;
}

// The same, for a caller that needs no more than the position.
template <typename TChar>
size_t NextLineBreak(std::basic_string_view<TChar> text, size_t from) noexcept
{
    std::uint64_t seen = 0;
    return NextLineBreak(text, from, seen);
}
