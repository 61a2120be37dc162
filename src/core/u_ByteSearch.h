#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// Where the next byte of a value lies in bytes from from on, or their size; looked for a word at a
// time, since the C runtime's search goes a byte at a time under Wine. With x the word's bytes less
// the value's, (x - ones) & ~x has a high bit set when, and only when, a byte of x is 0.
inline size_t FindByte(std::string_view bytes, size_t from, char value) noexcept
{
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t Highs = 0x8080808080808080;
    const std::uint64_t pattern = Ones * static_cast<unsigned char>(value);
    const char* const data = bytes.data();
    size_t at = from;
    for (; at < bytes.size() && bytes.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, sizeof(word));
        word ^= pattern;
        if (((word - Ones) & ~word & Highs) != 0)
            break;
    }
    return static_cast<size_t>(std::find(data + std::min(at, bytes.size()), data + bytes.size(), value) - data);
}
