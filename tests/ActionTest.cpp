// A window's commands as menus name them.
#include "vcl_Action.h"

#include "CaseTables.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

struct TMenuTextCase {
    const char* Name;
    const wchar_t* Caption;
    TShortCut ShortCut;
    const wchar_t* Text; // as Notepad's menus show such an item
};

const TMenuTextCase MenuTextCases[] = {
    {"CtrlLetter", L"&Find...", {'F', FCONTROL}, L"&Find...\tCtrl+F"},
    {"FunctionKey", L"Find &Next", {VK_F3, 0}, L"Find &Next\tF3"},
    {"ShiftFunctionKey", L"Find Pre&vious", {VK_F3, FSHIFT}, L"Find Pre&vious\tShift+F3"},
    {"CtrlShift", L"Save &As...", {'S', FCONTROL | FSHIFT}, L"Save &As...\tCtrl+Shift+S"},
    {"AltFunctionKey", L"E&xit", {VK_F4, FALT}, L"E&xit\tAlt+F4"},
    {"CtrlDigit", L"Zoom", {'0', FCONTROL}, L"Zoom\tCtrl+0"},
    {"TwoDigitFunctionKey", L"Full screen", {VK_F11, 0}, L"Full screen\tF11"},
    {"NoKey", L"&Copy", {}, L"&Copy"},
};

class MenuTextTable : public ::testing::TestWithParam<TMenuTextCase> {};

TEST_P(MenuTextTable, IsTheCaptionThenTheKeysNameAfterATab)
{
    const TMenuTextCase& c = GetParam();
    EXPECT_EQ(MenuText({c.Caption, c.ShortCut, {}, {}}), c.Text);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuTextTable, ::testing::ValuesIn(MenuTextCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ShortCutToText, OfNoKeyIsEmpty)
{
    EXPECT_EQ(ShortCutToText({}), L"");
    EXPECT_EQ(ShortCutToText({0, FCONTROL}), L"");
}

} // namespace
