#include "u_LogText.h"

#include <gtest/gtest.h>

namespace {

struct TFoldCase {
    const wchar_t* Text;
    const wchar_t* Shown;
};

TEST(FoldLogText, DoubledBreaksFoldedAndEveryBreakMadeCrLf)
{
    const TFoldCase cases[] = {
        {L">> tool args [C:\\app\\]\r\n\r\n", L">> tool args [C:\\app\\]\r\n"},
        {L"one\r\ntwo\r\n\r\n", L"one\r\ntwo\r\n"},
        {L"one\r\n\r\ntwo\r\n\r\n", L"one\r\ntwo\r\n"},
        {L"a\r\n\r\n\r\nb", L"a\r\n\r\nb"},
        {L"a\r\n\r\n\r\n\r\nb", L"a\r\n\r\nb"},
        {L"lone\nfeed\rand return\r\n", L"lone\r\nfeed\r\nand return\r\n"},
        {L"\n\n", L"\r\n\r\n"},
        {L"partial", L"partial"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldLogText(c.Text), c.Shown) << ::testing::PrintToString(std::wstring(c.Text));
}

} // namespace
