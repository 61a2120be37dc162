#include "u_ConsoleColours.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr TRgb Rgb(unsigned red, unsigned green, unsigned blue)
{
    return red | green << 8 | blue << 16;
}

TEST(ConsoleColours, IndexedColoursAreTheConsolesAndRgbIsItself)
{
    const std::pair<TConsoleColour, TRgb> cases[] = {
        {IndexedColour(0), Rgb(12, 12, 12)},      {IndexedColour(1), Rgb(197, 15, 31)},
        {IndexedColour(9), Rgb(231, 72, 86)},     {IndexedColour(15), Rgb(242, 242, 242)},
        {IndexedColour(16), Rgb(0, 0, 0)},        {IndexedColour(196), Rgb(255, 0, 0)},
        {IndexedColour(110), Rgb(135, 175, 215)}, {IndexedColour(231), Rgb(255, 255, 255)},
        {IndexedColour(232), Rgb(8, 8, 8)},       {IndexedColour(255), Rgb(238, 238, 238)},
        {RgbColour(1, 2, 3), Rgb(1, 2, 3)},       {DefaultColour, Rgb(9, 9, 9)},
    };
    for (const auto& [colour, value] : cases)
        EXPECT_EQ(ColourValue(colour, Rgb(9, 9, 9)), value) << std::hex << colour;
}

// Every indexed colour reads on the backgrounds a log has: the light scheme's, a dark one's, and
// the colours in between; one that reads already is drawn as it is.
TEST(ConsoleColours, EachIsReadableOnTheLogsBackground)
{
    const TRgb backgrounds[] = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(0x1E, 0x1E, 0x1E), Rgb(119, 119, 119),
                                Rgb(0, 55, 218)};
    for (const TRgb background : backgrounds)
        for (unsigned index = 0; index < 256; ++index) {
            const TRgb colour = ColourValue(IndexedColour(index), 0);
            const TRgb drawn = ReadableOn(background, colour, 3.0);
            EXPECT_GE(ContrastRatio(background, drawn), 3.0) << index << " on " << std::hex << background;
            if (ContrastRatio(background, colour) >= 3.0) {
                EXPECT_EQ(drawn, colour) << index;
            }
        }
}

} // namespace
