#pragma once

#include "u_Contrast.h"

#include <cstdint>

// A colour as a console program sets it: the console's default, one of its 256 indexed colours, or
// red, green and blue. Zero is the default, so that zeroed colours are the default ones.
using TConsoleColour = std::uint32_t;

constexpr TConsoleColour DefaultColour = 0;

constexpr TConsoleColour IndexedColour(unsigned index) noexcept
{
    return 0x01000000u | (index & 0xFFu);
}

constexpr TConsoleColour RgbColour(unsigned red, unsigned green, unsigned blue) noexcept
{
    return 0x02000000u | (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}

constexpr bool IsIndexed(TConsoleColour colour) noexcept
{
    return (colour >> 24) == 1;
}

// A foreground colour and a background colour.
struct TColours {
    TConsoleColour Foreground = DefaultColour;
    TConsoleColour Background = DefaultColour;

    friend bool operator==(const TColours&, const TColours&) = default;
};

// Gives the platform's colour of a console colour; the default gives byDefault.
TRgb ColourValue(TConsoleColour colour, TRgb byDefault) noexcept;

// Gives text so drawn on background that it stands out by at least minimum, as terminals adjust
// their colours: text that is too close is taken toward black or white, whichever stands out more,
// only as far as it needs.
TRgb ReadableOn(TRgb background, TRgb text, double minimum);
