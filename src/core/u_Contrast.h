#pragma once

#include <cstdint>
#include <initializer_list>

// Colours as the platform gives them (COLORREF): red in the lowest byte, then green, then blue.
using TRgb = std::uint32_t;

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same) to 21 (black on white).
double ContrastRatio(TRgb a, TRgb b);

// The first of the candidates that stands out from the background by at least minimum; where none
// does, the one that stands out most.
TRgb FirstStandingOut(TRgb background, std::initializer_list<TRgb> candidates, double minimum);
