#include "u_Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Channel(TRgb color, int shift)
{
    const double value = static_cast<double>((color >> shift) & 0xFF) / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(TRgb color)
{
    return 0.2126 * Channel(color, 0) + 0.7152 * Channel(color, 8) + 0.0722 * Channel(color, 16);
}

} // namespace

double ContrastRatio(TRgb a, TRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TRgb Mix(TRgb from, TRgb toward, int share)
{
    TRgb mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>(from >> shift & 0xFF);
        const int b = static_cast<int>(toward >> shift & 0xFF);
        mixed |= static_cast<TRgb>((a * (255 - share) + b * share + 127) / 255) << shift;
    }
    return mixed;
}

TRgb MixReaching(TRgb background, TRgb from, TRgb toward, double minimum)
{
    for (int share = 0; share <= 255; ++share)
        if (const TRgb mixed = Mix(from, toward, share); ContrastRatio(mixed, background) >= minimum)
            return mixed;
    return toward;
}
