#pragma once

#include <cstdint>

// Colours as the platform gives them (COLORREF): red in the lowest byte, then green, then blue.
using TRgb = std::uint32_t;

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same) to 21 (black on white).
double ContrastRatio(TRgb a, TRgb b);

// The colour a share of the way from one colour to another, share in 255ths (0: from, 255: toward),
// each channel rounded.
TRgb Mix(TRgb from, TRgb toward, int share);

// The colour on the way from one colour toward another that is nearest to from and stands out from
// the background by at least minimum (from itself where it does); toward where none does.
TRgb MixReaching(TRgb background, TRgb from, TRgb toward, double minimum);
