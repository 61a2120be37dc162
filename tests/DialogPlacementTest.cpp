#include "u_DialogPlacement.h"

#include "CaseTables.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

void PrintTo(const TScreenPoint& point, std::ostream* out)
{
    *out << "(" << point.X << ", " << point.Y << ")";
}

namespace {

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TScreenRect WorkArea{0, 0, 1280, 1000};
// A window of 600 by 400 in the middle, a line across its log near its bottom, a dialog over both.
const TScreenRect Window{340, 300, 940, 700};
const TScreenRect LowLine{344, 600, 936, 613};
const TScreenRect Dialog{450, 550, 800, 680};

struct TBesideWindowCase {
    const char* Name;
    TScreenRect Dialog;
    TScreenRect Line;
    TScreenRect Window;
    std::optional<TScreenPoint> Place;
};

const TBesideWindowCase BesideWindowCases[] = {
    {"LineFreeStays", Dialog, {344, 400, 936, 413}, Window, std::nullopt},
    {"AboveTheWindow", Dialog, LowLine, Window, TScreenPoint{450, 170}},
    {"BelowWhenNoRoomAbove", Dialog, LowLine, {340, 50, 940, 700}, TScreenPoint{450, 700}},
    {"RightWhenNeitherFits", Dialog, {344, 600, 896, 613}, {340, 50, 900, 950}, TScreenPoint{900, 550}},
    {"LeftWhenNothingElse", Dialog, {364, 600, 1096, 613}, {360, 50, 1100, 950}, TScreenPoint{10, 550}},
    {"NoneAroundAFullWindow", Dialog, LowLine, WorkArea, std::nullopt},
    // Kept within the work area along the edge it moves by.
    {"AboveKeptInTheWorkArea", {-100, 550, 250, 680}, {4, 600, 596, 613}, {0, 300, 600, 700}, TScreenPoint{0, 170}},
};

class PlaceBesideWindowTable : public ::testing::TestWithParam<TBesideWindowCase> {};

TEST_P(PlaceBesideWindowTable, LeavesTheLineFreeInTheWorkArea)
{
    const TBesideWindowCase& c = GetParam();
    EXPECT_EQ(PlaceBesideWindow(c.Dialog, c.Line, c.Window, WorkArea), c.Place);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceBesideWindowTable, ::testing::ValuesIn(BesideWindowCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TOffLogCase {
    const char* Name;
    TScreenRect Dialog;
    TScreenRect Window;
    std::optional<TScreenPoint> Place;
};

// The log of the window in the middle, below its fields: 340..940 across, 420..660 down.
const TScreenRect Log{340, 420, 940, 660};

const TOffLogCase OffLogCases[] = {
    {"OverTheFieldsStays", {450, 300, 800, 410}, Window, std::nullopt},
    {"AboveTheWindow", Dialog, Window, TScreenPoint{450, 170}},
    // A maximized window: the fields above the log take the dialog, at the log's right edge.
    {"AboveTheLogInAFullWindow", {450, 550, 800, 680}, {0, 0, 1280, 1000}, TScreenPoint{590, 290}},
    {"NoneWhenNothingFits", {450, 250, 800, 680}, {0, 0, 1280, 1000}, std::nullopt},
};

class PlaceOffLogTable : public ::testing::TestWithParam<TOffLogCase> {};

TEST_P(PlaceOffLogTable, LeavesTheWholeLogFree)
{
    const TOffLogCase& c = GetParam();
    EXPECT_EQ(PlaceOffLog(c.Dialog, Log, c.Window, WorkArea), c.Place);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceOffLogTable, ::testing::ValuesIn(OffLogCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TBesideLineCase {
    const char* Name;
    TScreenRect Dialog;
    TScreenRect Line;
    std::optional<TScreenPoint> Place;
};

const TBesideLineCase BesideLineCases[] = {
    {"LineFreeStays", Dialog, {0, 100, 1280, 113}, std::nullopt},
    {"BelowTheLine", Dialog, LowLine, TScreenPoint{450, 613}},
    {"AboveWhenNoRoomBelow", {450, 850, 800, 980}, {0, 900, 1280, 913}, TScreenPoint{450, 770}},
    {"NoneOnAScreenTooSmall", {0, 0, 1280, 990}, LowLine, std::nullopt},
};

class PlaceBesideLineTable : public ::testing::TestWithParam<TBesideLineCase> {};

TEST_P(PlaceBesideLineTable, LeavesTheLineFreeInTheWorkArea)
{
    const TBesideLineCase& c = GetParam();
    EXPECT_EQ(PlaceBesideLine(c.Dialog, c.Line, WorkArea), c.Place);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceBesideLineTable, ::testing::ValuesIn(BesideLineCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TFreeRowCase {
    const char* Name;
    int Wanted;
    long CoveredTop;
    long CoveredBottom;
    std::optional<int> Row;
};

// Ten rows of 10 from 100 down to 200.
const TFreeRowCase FreeRowCases[] = {
    {"FreeWhereItIs", 2, 150, 180, 2},
    {"NearestAbove", 6, 150, 200, 4},
    {"NearestBelow", 1, 100, 125, 3},
    {"APartlyCoveredRowIsNotFree", 5, 155, 165, 4},
    {"AllCovered", 5, 90, 210, std::nullopt},
};

class FreeRowTable : public ::testing::TestWithParam<TFreeRowCase> {};

TEST_P(FreeRowTable, IsTheNearestUncoveredRow)
{
    const TFreeRowCase& c = GetParam();
    EXPECT_EQ(FreeRow(c.Wanted, 100, 200, 10, c.CoveredTop, c.CoveredBottom), c.Row);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeRowTable, ::testing::ValuesIn(FreeRowCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
