#pragma once

#include <compare>
#include <cstddef>

// A place in text kept as lines: the line, and the characters before it on that line.
struct TTextPosition {
    size_t Line = 0;
    size_t Column = 0;
    auto operator<=>(const TTextPosition&) const = default;
};
