#include "u_ControlSequence.h"

#include <algorithm>

unsigned TControlSequence::Parameter(size_t index, unsigned byDefault) const noexcept
{
    return index < Count && Parameters[index] != 0 ? Parameters[index] : byDefault;
}

size_t TConsolePen::Extended(const TControlSequence& sgr, size_t index, TConsoleColour& colour) const noexcept
{
    const auto at = [&sgr](size_t i) { return i < sgr.Count ? static_cast<unsigned>(sgr.Parameters[i]) : 0u; };
    if (at(index) == 5 && index + 1 < sgr.Count) {
        if (at(index + 1) < 256)
            colour = IndexedColour(at(index + 1));
        return index + 2;
    }
    if (at(index) == 2 && index + 3 < sgr.Count) {
        if (at(index + 1) < 256 && at(index + 2) < 256 && at(index + 3) < 256)
            colour = RgbColour(at(index + 1), at(index + 2), at(index + 3));
        return index + 4;
    }
    // Malformed: the rest of the sequence is not read as colours.
    return sgr.Count;
}

void TConsolePen::Apply(const TControlSequence& sgr) noexcept
{
    if (sgr.Count == 0) {
        Reset();
        return;
    }
    for (size_t i = 0; i < sgr.Count;) {
        const unsigned code = sgr.Parameters[i++];
        if (code == 0)
            Reset();
        else if (code == 1)
            FBold = true;
        else if (code == 22)
            FBold = false;
        else if (code >= 30 && code <= 37)
            FForeground = IndexedColour(code - 30);
        else if (code == 38)
            i = Extended(sgr, i, FForeground);
        else if (code == 39)
            FForeground = DefaultColour;
        else if (code >= 40 && code <= 47)
            FBackground = IndexedColour(code - 40);
        else if (code == 48)
            i = Extended(sgr, i, FBackground);
        else if (code == 49)
            FBackground = DefaultColour;
        else if (code >= 90 && code <= 97)
            FForeground = IndexedColour(code - 90 + 8);
        else if (code >= 100 && code <= 107)
            FBackground = IndexedColour(code - 100 + 8);
    }
}

TColours TConsolePen::Colours() const noexcept
{
    TConsoleColour foreground = FForeground;
    if (FBold && IsIndexed(foreground) && (foreground & 0xFF) < 8)
        foreground += 8;
    return {foreground, FBackground};
}
