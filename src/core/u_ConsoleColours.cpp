#include "u_ConsoleColours.h"

#include <cmath>
#include <iterator>

namespace {

// The sixteen colours of the console host's default scheme, black to bright white. On the log's
// background they are adjusted to stand out (ReadableOn).
constexpr TRgb Sixteen[] = {
    0x0C0C0C, 0x1F0FC5, 0x0EA113, 0x009CC1, 0xDA3700, 0x981788, 0xDD963A, 0xCCCCCC,
    0x767676, 0x5648E7, 0x0CC616, 0xA5F1F9, 0xFF783B, 0x9E00B4, 0xD6D661, 0xF2F2F2,
};
static_assert(std::size(Sixteen) == 16);

constexpr TRgb Rgb(unsigned red, unsigned green, unsigned blue) noexcept
{
    return red | green << 8 | blue << 16;
}

// The indexed colours past the sixteen: a cube of 6 levels of each, then 24 greys.
TRgb Indexed(unsigned index) noexcept
{
    if (index < 16)
        return Sixteen[index];
    if (index < 232) {
        const unsigned cube = index - 16;
        const auto level = [](unsigned step) { return step == 0 ? 0u : 55u + 40u * step; };
        return Rgb(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    const unsigned grey = 8 + 10 * (index - 232);
    return Rgb(grey, grey, grey);
}

TRgb Mix(TRgb from, TRgb to, double share) noexcept
{
    TRgb mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = static_cast<double>((from >> shift) & 0xFF);
        const double b = static_cast<double>((to >> shift) & 0xFF);
        mixed |= static_cast<TRgb>(std::lround(a + (b - a) * share)) << shift;
    }
    return mixed;
}

} // namespace

TRgb ColourValue(TConsoleColour colour, TRgb byDefault) noexcept
{
    switch (colour >> 24) {
    case 1:
        return Indexed(colour & 0xFF);
    case 2:
        return colour & 0xFFFFFF;
    default:
        return byDefault;
    }
}

TRgb ReadableOn(TRgb background, TRgb text, double minimum)
{
    if (ContrastRatio(background, text) >= minimum)
        return text;
    const TRgb target = ContrastRatio(background, 0x000000) >= ContrastRatio(background, 0xFFFFFF) ? 0x000000 : 0xFFFFFF;
    // The least share of the way to the target that stands out enough, to a 64th.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 6; ++step) {
        const double middle = (low + high) / 2;
        if (ContrastRatio(background, Mix(text, target, middle)) >= minimum)
            high = middle;
        else
            low = middle;
    }
    return Mix(text, target, high);
}
