#include "AnsiText.h"
#include "ConsoleOracle.h"
#include "MarkedText.h"
#include "u_OutputChunker.h"
#include "u_OutputKind.h"
#include "u_TextCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(OutputChunker, OpenLineGrowsWithoutLineBreaks)
{
    TOutputChunker chunker;
    chunker.Add("...");
    EXPECT_EQ(chunker.TakeLines(), L"");
    EXPECT_EQ(chunker.TakeOpenText(), L"...");
    chunker.Add("..");
    EXPECT_EQ(chunker.TakeOpenText(), L"..");
    chunker.Add(" done\r\nnext\r\n");
    EXPECT_EQ(chunker.TakeLines(), L" done\r\nnext\r\n");
    EXPECT_EQ(chunker.Finish(), L"");
}

TEST(OutputChunker, CrsGoOutWithTheirLineACutCharacterWaits)
{
    TOutputChunker chunker;
    chunker.Add("a\r");
    EXPECT_EQ(chunker.TakeLines(), L"");
    EXPECT_TRUE(chunker.HasOpenText());
    EXPECT_EQ(chunker.TakeOpenText(), L"a\r");
    chunker.Add("\n\xc3");
    EXPECT_EQ(chunker.TakeLines(), L"\n");
    EXPECT_FALSE(chunker.HasOpenText());
    chunker.Add("\xb6");
    EXPECT_EQ(chunker.TakeOpenText(), L"\u00f6");
}

TEST(OutputChunker, ProgressGoesOutWholeWithItsCrs)
{
    TOutputChunker chunker;
    chunker.Add("10%");
    EXPECT_EQ(chunker.TakeOpenText(), L"10%");
    // A line blanked and drawn again in one write: the blank is no state of it to show on its own.
    chunker.Add("\r     \r30%");
    EXPECT_EQ(chunker.TakeLines(), L"");
    EXPECT_EQ(chunker.TakeOpenText(), L"\r     \r30%");
    chunker.Add("\r\n");
    EXPECT_EQ(chunker.TakeLines(), L"\r\n");
}

TEST(OutputChunker, GrowingLineReadAnewWhenItsEncodingTurns)
{
    TOutputChunker chunker;
    chunker.Add("J\xc3\xb6rg ");
    EXPECT_EQ(chunker.TakeOpenText(), L"J\u00f6rg ");
    chunker.Add("caf\xe9");
    EXPECT_EQ(chunker.TakeOpenText(), L"caf") << "a UTF-8 character may begin with the last byte";
    chunker.Add("!");
    EXPECT_EQ(chunker.TakeOpenText(), std::wstring(StretchAgain) + Ansi("J\xc3\xb6rg caf\xe9!"));
    chunker.Add("?\r\n");
    EXPECT_EQ(chunker.TakeLines(), L"?\r\n") << "the line read anew is only extended";
}

TEST(OutputChunker, FinishLeavesABegunLineOpen)
{
    const std::pair<std::vector<std::string>, std::wstring> cases[] = {
        {{"tail"}, L"tail"},
        {{"x\r\ny"}, L"x\r\ny"},
        {{"x\r\n"}, L"x\r\n"},
        {{"x\r"}, L"x\r"},
        {{"x\r\r"}, L"x\r\r"},
        {{}, L""},
    };
    for (const auto& [pieces, finished] : cases) {
        TOutputChunker chunker;
        std::wstring all;
        for (const auto& piece : pieces) {
            chunker.Add(piece);
            all += chunker.TakeLines();
        }
        EXPECT_EQ(all + chunker.Finish(), finished) << ::testing::PrintToString(pieces);
    }
    TOutputChunker begun;
    begun.Add("dots");
    begun.TakeOpenText();
    EXPECT_EQ(begun.Finish(), L"");
}

TEST(OutputChunker, PendingCountsWhatHasNotGoneOut)
{
    TOutputChunker chunker;
    chunker.Add("done\r\nabc");
    EXPECT_EQ(chunker.Pending(), 3u);
    chunker.TakeOpenText();
    EXPECT_EQ(chunker.Pending(), 0u);
    chunker.Add("de");
    EXPECT_EQ(chunker.Pending(), 2u);
}

// A random stream of what console programs write, each token a run of bytes.
std::string RandomOutput(std::mt19937& random, unsigned codePage)
{
    static const std::string common[] = {
        "a", "word", " ", "12%", "\r", "\n", "\r\n", "\r\r\n", "\r\n\r\n", "\0"s, "\xc3\xb6", "\xe2\x82\xac",
        "\xf0\x9f\x98\x80", "\xe9", "\xc3", "\b", "\b\b", "\x1b[31m", "\x1b[1;38;5;42;48;2;1;2;3m", "\x1b[m",
        "\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[3D", "\x1b[2C", "\x1b[4G", "\x1b[?25l", "\x1b]0;title\x07",
        "\x1b]8;;x\x1b\\", "\x1b(B", "\x1b", "\x1b["};
    constexpr size_t FirstControl = 15;
    static const std::string doubleByte[] = {"\x82\xa0", "\x83\x5c", "\x88\x9f", "\xe3\x81\x82", "\xa2"};
    std::string bytes;
    const size_t tokens = std::uniform_int_distribution<size_t>(0, 60)(random);
    for (size_t i = 0; i < tokens; ++i) {
        // A lead byte left without its trail byte takes what follows it as one: no control character.
        const bool wide = codePage == 932 && random() % 3 == 0;
        if (wide)
            bytes += doubleByte[random() % std::size(doubleByte)];
        else
            bytes += common[random() % (codePage == 932 ? FirstControl : std::size(common))];
    }
    return bytes;
}

// Cuts bytes into pieces at random points, empty pieces included.
std::vector<std::string> RandomPieces(const std::string& bytes, std::mt19937& random)
{
    std::vector<std::string> pieces;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 8)(random);
        pieces.push_back(bytes.substr(at, length));
        at += length;
    }
    return pieces;
}

// The runner asks for a line's open text only now and then: a piece may go by without it. The log's
// model shows what the oracle does, the exit line after the program's text included.
std::wstring ShownInRandomPasses(const std::vector<std::string>& pieces, unsigned codePage, std::mt19937& random)
{
    TOutputChunker chunker(codePage);
    TConsoleOracle log;
    TLogText model;
    const auto append = [&](const std::wstring& text) {
        log.Append(text);
        model.Append(text);
    };
    for (const auto& piece : pieces) {
        chunker.Add(piece);
        append(chunker.TakeLines());
        if (random() % 2 == 0)
            append(chunker.TakeOpenText());
    }
    append(chunker.Finish());
    log.Append(L"<< ExitCode = 0\r\n", TOutputKind::OwnLine);
    model.Append(L"<< ExitCode = 0\r\n", TOutputKind::OwnLine);
    EXPECT_EQ(MarkedText(model), log.Marked()) << ::testing::PrintToString(pieces);
    return log.Marked();
}

TEST(OutputChunker, WhatTheLogHoldsDoesNotDependOnTheReads)
{
    // PELLWICK_SEED replays one case.
    char replay[16] = {};
    const bool replaying = GetEnvironmentVariableA("PELLWICK_SEED", replay, static_cast<DWORD>(std::size(replay))) > 0;
    const unsigned first = replaying ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10)) : std::random_device()();
    const int cases = replaying ? 1 : 3000;
    for (int i = 0; i < cases; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        std::mt19937 random(seed);
        const unsigned codePage = random() % 2 == 0 ? 0u : 932u;
        const std::string bytes = RandomOutput(random, codePage);
        const std::wstring whole = ShownInRandomPasses({bytes}, codePage, random);
        for (int cutting = 0; cutting < 4; ++cutting) {
            const std::vector<std::string> pieces = RandomPieces(bytes, random);
            ASSERT_EQ(ShownInRandomPasses(pieces, codePage, random), whole)
                << "seed " << seed << " (replay with PELLWICK_SEED=" << seed << "), code page " << codePage
                << ", pieces " << ::testing::PrintToString(pieces);
        }
    }
}

TEST(OutputChunker, LineDroppedIsNotKeptToItsEnd)
{
    TOutputChunker chunker;
    chunker.Add("the start");
    EXPECT_EQ(chunker.TakeOpenText(), L"the start");
    chunker.DropLine();
    chunker.Add(" and\rits end");
    EXPECT_EQ(chunker.Kept(), 0u);
    EXPECT_FALSE(chunker.HasOpenText());
    chunker.Add("\r\nnext\r\nopen");
    EXPECT_EQ(chunker.TakeLines(), L"next\r\n");
    EXPECT_EQ(chunker.TakeOpenText(), L"open");
    chunker.DropLine();
    EXPECT_EQ(chunker.Finish(), L"") << "a dropped line is not ended";
    // Refused at its end, a line leaves the next one be: after a Clear of the log, it shows.
    chunker.Add("whole\r\n");
    EXPECT_EQ(chunker.TakeLines(), L"whole\r\n");
    chunker.DropLine();
    chunker.Add("next\r\n");
    EXPECT_EQ(chunker.TakeLines(), L"next\r\n");
}

TEST(OutputChunker, GrowingLineKeepsNoMoreThanItsReadingAnewNeeds)
{
    // Plain ASCII, UTF-8, and ANSI: 16 MiB of a line, each piece's text taken as the runner does.
    const std::string pieces[] = {std::string(65536, 'x'), std::string(32768, '\xc3') + std::string(32768, 'x'),
                                  std::string(65536, '\xe9')};
    for (const std::string& piece : pieces) {
        TOutputChunker chunker;
        size_t most = 0;
        for (int i = 0; i < 256; ++i) {
            std::string bytes = piece;
            if (piece[0] == '\xc3')
                for (size_t at = 0; at < 32768; at += 2)
                    bytes[at + 1] = '\xb6';
            chunker.Add(bytes);
            chunker.TakeOpenText();
            most = std::max(most, chunker.Kept());
        }
        EXPECT_LE(most, TLineDecoder::RereadBound + piece.size()) << ::testing::PrintToString(piece.substr(0, 2));
    }
}

TEST(LineDecoder, EachLineInItsOwnEncoding)
{
    const std::pair<std::string, std::wstring> cases[] = {
        {"J\xc3\xb6rg", L"J\u00f6rg"},
        {"caf\xe9", L"caf\u00e9"},
        {"plain ascii", L"plain ascii"},
        {"J\xc3\xb6rg caf\xe9", Ansi("J\xc3\xb6rg caf\xe9")},
        {"cut \xc3", Ansi("cut \xc3")},
        {"overlong \xc0\xaf", Ansi("overlong \xc0\xaf")},
        {"surrogate \xed\xa0\x80", Ansi("surrogate \xed\xa0\x80")},
    };
    for (const auto& [bytes, expected] : cases) {
        TLineDecoder decoder;
        std::wstring text;
        decoder.Decode(bytes, true, text);
        EXPECT_EQ(text, expected) << ::testing::PrintToString(bytes);
        EXPECT_EQ(decoder.Kept(), 0u);
    }
}

TEST(LineDecoder, GrowingLineGoesOnOrIsReadAnew)
{
    constexpr size_t NotAnew = std::string_view::npos;
    const std::string longUtf8 = "\xc3\xb6" + std::string(TLineDecoder::RereadBound, 'a');
    struct {
        unsigned CodePage;
        std::string Before;
        std::string Added;
        std::wstring Text; // what the added bytes give
        size_t Same;
    } const cases[] = {
        {0, "ab", "c", L"c", NotAnew},
        {0, "J\xc3", "\xb6", L"\u00f6", NotAnew},
        {0, "ab", "\xe9", L"", NotAnew},
        {0, "ab", "\xe9!", Ansi("\xe9!"), NotAnew},
        {0, "J\xc3\xb6", "\xe9!", Ansi("J\xc3\xb6\xe9!"), 1},
        {932, "\xe3\x81\x82", "\xa2", L"\u7e3a\u3044", 0},
        {932, "x\x82", "\xa0", L"\u3042", NotAnew},
        // Past the bound, what has been read stays, and only what follows is read in ANSI.
        {0, longUtf8, "\xe9!", Ansi("\xe9!"), NotAnew},
    };
    for (const auto& c : cases) {
        TLineDecoder decoder(c.CodePage);
        std::wstring before;
        decoder.Decode(c.Before, false, before);
        std::wstring text;
        EXPECT_EQ(decoder.Decode(c.Added, false, text), c.Same) << ::testing::PrintToString(c.Added);
        EXPECT_EQ(text, c.Text) << ::testing::PrintToString(c.Added);
        EXPECT_LE(decoder.Kept(), TLineDecoder::RereadBound);
    }
}

} // namespace
