#include "ConsoleOracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLogCase {
    std::vector<std::wstring> Pieces;
    std::wstring Text;
};

TEST(ConsoleOracle, LineBreaksAndLoneCrs)
{
    const TLogCase cases[] = {
        {{L"one\r\ntwo\r\n"}, L"one\r\ntwo\r\n"},
        {{L"a\r\n\r\n\r\nb\r\n"}, L"a\r\n\r\n\r\nb\r\n"},
        {{L"10%\r20%\r30%\r\n"}, L"30%\r\n"},
        {{L"first\r\n10%", L"\r50%", L"\r100%\r\n"}, L"first\r\n100%\r\n"},
        {{L"half", L"\r\r\n"}, L"half\r\n"},
        {{L"half\r", L"\r", L"new"}, L"new"},
        {{L"one\ntwo\r"}, L"one\r\ntwo"},
        {{L"ab", L"c\r\n"}, L"abc\r\n"},
        {{L"\rstart"}, L"start"},
        {{}, L""},
    };
    for (const auto& c : cases) {
        TConsoleOracle log;
        for (const auto& piece : c.Pieces)
            log.Append(piece);
        EXPECT_EQ(log.Text(), c.Text) << ::testing::PrintToString(c.Pieces);
    }
}

} // namespace
