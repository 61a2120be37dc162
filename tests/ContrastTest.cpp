/*
 * Runs ContrastRatio and FirstStandingOut over tables of colours, one GoogleTest case per row. The
 * first table pins the ratio of two colours, the second which of three candidates is picked
 * against a background. Each row's Name becomes part of its test's name, so it must be unique
 * within its table and free of spaces and punctuation.
 */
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

struct TStandingOutCase {
    const char* Name;
    TRgb Background;
    // In order of preference: an earlier one that reaches the threshold beats a later one with
    // more contrast.
    TRgb Candidates[3];
    TRgb Chosen;
};

const TStandingOutCase StandingOutCases[] = {
    {"TheFirstThatStandsOut", Rgb(255, 255, 255), {Rgb(0xF5, 0xF5, 0xF5), Rgb(128, 128, 128), Rgb(0, 0, 0)},
     Rgb(128, 128, 128)},
    {"TheFirstWhenItDoes", Rgb(255, 255, 255), {Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(0, 0, 0)}, Rgb(0, 0, 0)},
    // High contrast black: the button face and the shadow are the background's black.
    {"HighContrast", Rgb(0, 0, 0), {Rgb(0, 0, 0), Rgb(0, 255, 0), Rgb(255, 255, 255)}, Rgb(0, 255, 0)},
    {"NoneEnoughTheMost", Rgb(255, 255, 255), {Rgb(250, 250, 250), Rgb(200, 200, 200), Rgb(230, 230, 230)},
     Rgb(200, 200, 200)},
};

class FirstStandingOutTable : public ::testing::TestWithParam<TStandingOutCase> {};

TEST_P(FirstStandingOutTable, ChoosesByContrast)
{
    const TStandingOutCase& c = GetParam();
    EXPECT_EQ(FirstStandingOut(c.Background, {c.Candidates[0], c.Candidates[1], c.Candidates[2]}, 3.0), c.Chosen);
}

// The prefix Cases can be used again because the fixture's name differs.
INSTANTIATE_TEST_SUITE_P(Cases, FirstStandingOutTable, ::testing::ValuesIn(StandingOutCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
