#include "u_LogText.h"
#include "u_OutputChunker.h"
#include "u_TextCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// What the log shows of a program's bytes when they come in the given pieces, the chunker asked
// for its lines and its open text after each.
std::wstring ShownInPieces(const std::vector<std::string>& pieces, unsigned codePage)
{
    TOutputChunker chunker(codePage);
    std::wstring shown;
    for (const auto& piece : pieces) {
        chunker.Add(piece);
        shown += FoldLogText(chunker.TakeLines());
        shown += FoldLogText(chunker.TakeOpenText());
    }
    return shown + FoldLogText(chunker.Finish());
}

struct TPiecesCase {
    const char* Name;
    std::string Bytes;
    unsigned CodePage;
    std::wstring Shown;
};

void PrintTo(const TPiecesCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TPiecesCase PiecesCases[] = {
    {"EveryKindOfLineBreak", "a\r\nb\r\r\nc\rd\ne", 0, L"a\r\nb\r\nc\r\nd\r\ne\r\n"},
    {"CrProgress", "10%\r20%\r30%\r\n", 0, L"10%\r\n20%\r\n30%\r\n"},
    {"EndsInLf", "u\nv\n", 0, L"u\r\nv\r\n"},
    {"Utf8", "J\xc3\xb6rg \xe2\x82\xac \xf0\x9f\x98\x80\r\n", 0, L"J\u00f6rg \u20ac \U0001F600\r\n"},
    {"ShiftJis", "\x82\xa0\x82\xa2 \x83\x5c\r\n", 932, L"\u3042\u3044 \u30bd\r\n"},
    {"NulsDropped", "x\0y\r\n"s, 0, L"xy\r\n"},
};

class PiecesTable : public ::testing::TestWithParam<TPiecesCase> {};

TEST_P(PiecesTable, ShownTheSameWhereverTheReadsFall)
{
    const TPiecesCase& c = GetParam();
    EXPECT_EQ(ShownInPieces({c.Bytes}, c.CodePage), c.Shown);
    for (size_t cut = 1; cut < c.Bytes.size(); ++cut)
        EXPECT_EQ(ShownInPieces({c.Bytes.substr(0, cut), c.Bytes.substr(cut)}, c.CodePage), c.Shown) << "cut " << cut;
    std::vector<std::string> bytes;
    for (const char b : c.Bytes)
        bytes.emplace_back(1, b);
    EXPECT_EQ(ShownInPieces(bytes, c.CodePage), c.Shown) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Cases, PiecesTable, ::testing::ValuesIn(PiecesCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(OutputChunker, OpenLineGrowsWithoutLineBreaks)
{
    TOutputChunker chunker;
    chunker.Add("...");
    EXPECT_EQ(chunker.TakeLines(), L"");
    EXPECT_EQ(chunker.TakeOpenText(), L"...");
    chunker.Add("..");
    EXPECT_EQ(chunker.TakeOpenText(), L"..");
    chunker.Add(" done\r\nnext\r\n");
    EXPECT_EQ(chunker.TakeLines(), L" done\r\nnext\r\n\r\n");
    EXPECT_EQ(chunker.Finish(), L"");
}

TEST(OutputChunker, UndecidedCrAndCutCharacterWait)
{
    TOutputChunker chunker;
    chunker.Add("a\r");
    EXPECT_EQ(chunker.TakeLines(), L"");
    EXPECT_EQ(chunker.TakeOpenText(), L"a");
    EXPECT_FALSE(chunker.HasOpenText());
    chunker.Add("\n\xc3");
    EXPECT_EQ(chunker.TakeLines(), L"\r\n\r\n");
    EXPECT_FALSE(chunker.HasOpenText());
    chunker.Add("\xb6");
    EXPECT_EQ(chunker.TakeOpenText(), L"\u00f6");
}

TEST(OutputChunker, FinishEndsABegunLine)
{
    const std::pair<std::vector<std::string>, std::wstring> cases[] = {
        {{"tail"}, L"tail\r\n"},
        {{"x\r\ny"}, L"x\r\ny\r\n"},
        {{"x\r\n"}, L"x\r\n\r\n"},
        {{"x\r"}, L"x\r\n\r\n"},
        {{}, L""},
    };
    for (const auto& [pieces, finished] : cases) {
        TOutputChunker chunker;
        for (const auto& piece : pieces)
            chunker.Add(piece);
        EXPECT_EQ(chunker.Finish(), finished) << ::testing::PrintToString(pieces);
    }
    TOutputChunker begun;
    begun.Add("dots");
    begun.TakeOpenText();
    EXPECT_EQ(begun.Finish(), L"\r\n");
}

std::wstring Ansi(const std::string& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    text.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                        text.data(), static_cast<int>(text.size()))));
    return text;
}

TEST(FromToolOutput, EachLineInItsOwnEncoding)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"J\xc3\xb6rg\r\n", L"J\u00f6rg\r\n"},
        {"caf\xe9\r\n", L"caf\u00e9\r\n"},
        {"plain ascii J\xc3\xb6rg", L"plain ascii J\u00f6rg"},
        {"plain ascii caf\xe9", L"plain ascii caf\u00e9"},
        {"J\xc3\xb6rg\r\ncaf\xe9\r\n", L"J\u00f6rg\r\ncaf\u00e9\r\n"},
        {"J\xc3\xb6rg caf\xe9\r\n", Ansi("J\xc3\xb6rg caf\xe9\r\n")},
        {"overlong \xc0\xaf", Ansi("overlong \xc0\xaf")},
        {"surrogate \xed\xa0\x80", Ansi("surrogate \xed\xa0\x80")},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FromToolOutput(bytes), text) << ::testing::PrintToString(bytes);
}

} // namespace
