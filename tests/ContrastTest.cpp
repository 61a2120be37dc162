#include "u_Contrast.h"

#include "CaseTables.h"

#include <gtest/gtest.h>

namespace {

constexpr TRgb Rgb(unsigned red, unsigned green, unsigned blue)
{
    // Red lands in the low byte, so Rgb(0, 120, 215) is 0xD77800. Nothing is masked: an argument
    // above 255 would spill into the next channel.
    return red | green << 8 | blue << 16;
}

struct TRatioCase {
    const char* Name;
    TRgb A;
    TRgb B;
    double Ratio; // as WCAG 2's own examples and checkers give it, to two places
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TRatioCase RatioCases[] = {
    {"BlackOnWhite", Rgb(0, 0, 0), Rgb(255, 255, 255), 21.0},
    {"SameColour", Rgb(0, 120, 215), Rgb(0, 120, 215), 1.0},
    {"EitherOrder", Rgb(255, 255, 255), Rgb(0, 0, 0), 21.0},
    {"ButtonFaceOnWhite", Rgb(0xF5, 0xF5, 0xF5), Rgb(255, 255, 255), 1.09},
    {"MidGreyOnWhite", Rgb(128, 128, 128), Rgb(255, 255, 255), 3.95},
    {"SelectionBlueOnWhite", Rgb(0, 120, 215), Rgb(255, 255, 255), 4.50},
    {"GreenOnBlack", Rgb(0, 255, 0), Rgb(0, 0, 0), 15.3},
};

class ContrastRatioTable : public ::testing::TestWithParam<TRatioCase> {};

TEST_P(ContrastRatioTable, IsWcagsRatio)
{
    const TRatioCase& c = GetParam();
    // The tolerance covers the rounding of the table's figures.
    EXPECT_NEAR(ContrastRatio(c.A, c.B), c.Ratio, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContrastRatioTable, ::testing::ValuesIn(RatioCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TMixCase {
    const char* Name;
    TRgb Background;
    TRgb From;
    TRgb Toward;
    bool Reaches; // 3:1 on the way
};

const TMixCase MixCases[] = {
    // Wine's light theme: its button shadow and grey text are 2.4:1 on white.
    {"ShadowTowardBlackOnWhite", Rgb(255, 255, 255), Rgb(0xA0, 0xA0, 0xA0), Rgb(0, 0, 0), true},
    {"EnoughAlreadyStays", Rgb(255, 255, 255), Rgb(128, 128, 128), Rgb(0, 0, 0), true},
    {"HighContrastBlack", Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(255, 255, 255), true},
    {"TowardTheBackgroundNever", Rgb(255, 255, 255), Rgb(250, 250, 250), Rgb(255, 255, 255), false},
};

class MixReachingTable : public ::testing::TestWithParam<TMixCase> {};

// The least mix that reaches 3:1: a grey that is just seen, as faint as it may be.
TEST_P(MixReachingTable, IsTheNearestMixThatStandsOut)
{
    const TMixCase& c = GetParam();
    const TRgb mixed = MixReaching(c.Background, c.From, c.Toward, 3.0);
    if (!c.Reaches) {
        EXPECT_EQ(mixed, c.Toward);
        return;
    }
    EXPECT_GE(ContrastRatio(mixed, c.Background), 3.0);
    int share = 0;
    while (share <= 255 && Mix(c.From, c.Toward, share) != mixed)
        ++share;
    ASSERT_LE(share, 255) << "not a mix of the two";
    if (share > 0) {
        EXPECT_LT(ContrastRatio(Mix(c.From, c.Toward, share - 1), c.Background), 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixReachingTable, ::testing::ValuesIn(MixCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(Mix, GoesFromOneColourToTheOther)
{
    EXPECT_EQ(Mix(Rgb(255, 0, 100), Rgb(0, 255, 100), 0), Rgb(255, 0, 100));
    EXPECT_EQ(Mix(Rgb(255, 0, 100), Rgb(0, 255, 100), 255), Rgb(0, 255, 100));
    EXPECT_EQ(Mix(Rgb(255, 0, 100), Rgb(0, 255, 100), 128), Rgb(127, 128, 100));
}

} // namespace
