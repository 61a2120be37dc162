// The log's text model, with no window: positions, the text between them, steps by every unit, and
// log text appended in pieces.
#include "TextPositionPrinter.h"
#include "u_LogText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPosition = TTextPosition;
constexpr auto None = std::nullopt;

TLogText TextOf(std::wstring_view text)
{
    TLogText model;
    model.Append(text);
    return model;
}

std::vector<std::wstring> LinesOf(const TLogText& model)
{
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < model.LineCount(); ++i)
        lines.emplace_back(model.Line(i));
    return lines;
}

TEST(LogText, TextBetweenPositionsCountsALineBreakAsTwoAndNeverHalvesIt)
{
    const TLogText model = TextOf(L"ab\r\ncd\r\n\r\nlast");
    struct TCase {
        TPosition From;
        TPosition To;
        size_t MaxLength = 0;
        const wchar_t* Expected = nullptr;
    };
    constexpr size_t All = static_cast<size_t>(-1);
    const TCase cases[] = {
        {{0, 0}, {3, 4}, All, L"ab\r\ncd\r\n\r\nlast"},
        {{0, 0}, {1, 2}, All, L"ab\r\ncd"},
        {{0, 0}, {1, 2}, 2, L"ab"},
        {{0, 0}, {1, 2}, 3, L"ab"},
        {{0, 0}, {1, 2}, 4, L"ab\r\n"},
        {{0, 0}, {1, 2}, 5, L"ab\r\nc"},
        {{0, 0}, {1, 2}, 0, L""},
        {{0, 1}, {0, 2}, All, L"b"},
        {{0, 2}, {1, 0}, All, L"\r\n"},
        {{1, 2}, {3, 0}, All, L"\r\n\r\n"},
        {{1, 2}, {3, 0}, 3, L"\r\n"},
        {{2, 0}, {2, 0}, All, L""},
        {{1, 0}, {0, 2}, All, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.From) << " to " << testing::PrintToString(c.To)
                                        << ", at most " << c.MaxLength);
        EXPECT_EQ(model.Text(c.From, c.To, c.MaxLength), c.Expected);
    }
    EXPECT_EQ(model.Length(), 14u);
    EXPECT_EQ(model.Length(), model.Text({}, model.End()).size());
}

TEST(LogText, OffsetsAndPositionsAgreeWithTheText)
{
    const TLogText model = TextOf(L"ab\r\ncd\r\n");
    struct TCase {
        size_t Offset = 0;
        TPosition Down;
        TPosition Up; // rounding up
    };
    const TCase cases[] = {
        {0, {0, 0}, {0, 0}}, {2, {0, 2}, {0, 2}}, {3, {0, 2}, {1, 0}}, {4, {1, 0}, {1, 0}},
        {6, {1, 2}, {1, 2}}, {7, {1, 2}, {2, 0}}, {8, {2, 0}, {2, 0}}, {99, {2, 0}, {2, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Offset);
        EXPECT_EQ(model.PositionOf(c.Offset), c.Down);
        EXPECT_EQ(model.PositionOf(c.Offset, true), c.Up);
        EXPECT_EQ(model.Text({}, c.Down).size(), model.OffsetOf(c.Down));
    }
    EXPECT_EQ(model.InText({7, 9}), (TPosition{2, 0}));
    EXPECT_EQ(model.InText({0, 9}), (TPosition{0, 2}));
}

// Lines: "copy C:\out\file.bin  done" (26 characters), "", "\tnext", and the empty last line.
const wchar_t StepsText[] = L"copy C:\\out\\file.bin  done\r\n\r\n\tnext\r\n";

struct TStepCase {
    TTextUnit Unit = TTextUnit::Character;
    TPosition From;
    std::optional<TPosition> Next;
    std::optional<TPosition> Previous;
};

TEST(LogText, StepsByEveryUnitFromTheStartTheMiddleLineEndsAndTheEnd)
{
    const TLogText model = TextOf(StepsText);
    const TPosition end{3, 0};
    ASSERT_EQ(model.End(), end);
    using enum TTextUnit;
    const TStepCase cases[] = {
        {Character, {0, 0}, TPosition{0, 1}, None},
        {Character, {0, 12}, TPosition{0, 13}, TPosition{0, 11}},
        {Character, {0, 26}, TPosition{1, 0}, TPosition{0, 25}},
        {Character, {1, 0}, TPosition{2, 0}, TPosition{0, 26}},
        {Character, {2, 5}, end, TPosition{2, 4}},
        {Character, end, None, TPosition{2, 5}},
        // Words start at 0, 5 and 22 on the first line, and at every line's end.
        {Word, {0, 0}, TPosition{0, 5}, None},
        {Word, {0, 3}, TPosition{0, 5}, TPosition{0, 0}},
        {Word, {0, 5}, TPosition{0, 22}, TPosition{0, 0}},
        {Word, {0, 12}, TPosition{0, 22}, TPosition{0, 5}},
        {Word, {0, 21}, TPosition{0, 22}, TPosition{0, 5}},
        {Word, {0, 26}, TPosition{1, 0}, TPosition{0, 22}},
        {Word, {1, 0}, TPosition{2, 0}, TPosition{0, 26}},
        {Word, {2, 0}, TPosition{2, 1}, TPosition{1, 0}},
        {Word, {2, 1}, TPosition{2, 5}, TPosition{2, 0}},
        {Word, end, None, TPosition{2, 5}},
        {Line, {0, 0}, TPosition{1, 0}, None},
        {Line, {0, 12}, TPosition{1, 0}, TPosition{0, 0}},
        {Line, {0, 26}, TPosition{1, 0}, TPosition{0, 0}},
        {Line, {1, 0}, TPosition{2, 0}, TPosition{0, 0}},
        {Line, {2, 3}, end, TPosition{2, 0}},
        {Line, end, None, TPosition{2, 0}},
        {Document, {0, 0}, end, None},
        {Document, {0, 12}, end, TPosition{0, 0}},
        {Document, {2, 5}, end, TPosition{0, 0}},
        {Document, end, None, TPosition{0, 0}},
    };
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(c.Unit) << " from "
                                        << testing::PrintToString(c.From));
        EXPECT_EQ(model.Next(c.From, c.Unit), c.Next);
        EXPECT_EQ(model.Previous(c.From, c.Unit), c.Previous);
    }
}

TEST(LogText, StepsBackFromTheEndOfALastLineWithText)
{
    const TLogText model = TextOf(L"ab\r\nsome text");
    const TPosition end{1, 9};
    using enum TTextUnit;
    const TStepCase cases[] = {
        {Character, end, None, TPosition{1, 8}}, {Word, end, None, TPosition{1, 5}}, {Line, end, None, TPosition{1, 0}},
        {Document, end, None, TPosition{0, 0}},   {Line, {1, 2}, end, TPosition{1, 0}},
    };
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Unit));
        EXPECT_EQ(model.Next(c.From, c.Unit), c.Next);
        EXPECT_EQ(model.Previous(c.From, c.Unit), c.Previous);
    }
}

TEST(LogText, TheUnitAroundAPositionIsEmptyOnTheEmptyLastLine)
{
    struct TCase {
        const wchar_t* Text = nullptr;
        TTextUnit Unit = TTextUnit::Character;
        TPosition At;
        TPosition Start;
        TPosition End;
    };
    const wchar_t log[] = L"x = 1\r\n<< ExitCode = 0\r\n";
    using enum TTextUnit;
    const TCase cases[] = {
        // The caret after Ctrl+End on a run's log, whose last line is empty.
        {log, Line, {2, 0}, {2, 0}, {2, 0}},
        {log, Word, {2, 0}, {2, 0}, {2, 0}},
        {log, Character, {2, 0}, {2, 0}, {2, 0}},
        {log, Document, {2, 0}, {0, 0}, {2, 0}},
        {log, Line, {1, 3}, {1, 0}, {2, 0}},
        {log, Word, {1, 5}, {1, 3}, {1, 12}},
        {log, Character, {1, 3}, {1, 3}, {1, 4}},
        {log, Character, {1, 15}, {1, 15}, {2, 0}},
        {log, Word, {1, 15}, {1, 15}, {2, 0}},
        {log, Word, {1, 14}, {1, 14}, {1, 15}},
        {log, Line, {1, 15}, {1, 0}, {2, 0}},
        // The end of a last line with text is in its last unit.
        {L"ab\r\nnext", Line, {1, 4}, {1, 0}, {1, 4}},
        {L"ab\r\nnext", Word, {1, 4}, {1, 0}, {1, 4}},
        {L"ab\r\nnext", Character, {1, 4}, {1, 3}, {1, 4}},
        {L"", Line, {0, 0}, {0, 0}, {0, 0}},
        {L"", Document, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(c.Unit) << " at "
                                        << testing::PrintToString(c.At) << " of " << testing::PrintToString(c.Text));
        const TLogText model = TextOf(c.Text);
        const auto [start, end] = model.UnitAround(c.At, c.Unit);
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(end, c.End);
    }
}

TEST(LogText, MovesGiveTheUnitsMovedALineBreakBeingOneCharacter)
{
    const TLogText model = TextOf(L"ab\r\ncd");
    struct TCase {
        TTextUnit Unit = TTextUnit::Character;
        TPosition From;
        int Count = 0;
        TPosition To;
        int Moved = 0;
    };
    using enum TTextUnit;
    const TCase cases[] = {
        {Character, {0, 0}, 4, {1, 1}, 4},   {Character, {0, 0}, 3, {1, 0}, 3},  {Character, {0, 0}, 2, {0, 2}, 2},
        {Character, {0, 0}, 5, {1, 2}, 5},   {Character, {0, 0}, 99, {1, 2}, 5}, {Character, {1, 2}, -99, {0, 0}, -5},
        {Character, {1, 0}, -1, {0, 2}, -1}, {Character, {0, 2}, 1, {1, 0}, 1},  {Character, {0, 1}, 3, {1, 1}, 3},
        {Character, {1, 1}, -3, {0, 1}, -3}, {Character, {1, 1}, 0, {1, 1}, 0},  {Word, {0, 0}, 1, {0, 2}, 1},
        {Word, {0, 0}, 9, {1, 2}, 3},        {Word, {1, 2}, -9, {0, 0}, -3},     {Line, {0, 1}, 5, {1, 2}, 2},
        {Line, {1, 1}, -5, {0, 0}, -2},      {Document, {0, 1}, 2, {1, 2}, 1},   {Document, {0, 1}, -2, {0, 0}, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(c.Unit) << " from "
                                        << testing::PrintToString(c.From) << " by " << c.Count);
        TPosition at = c.From;
        EXPECT_EQ(model.Move(at, c.Unit, c.Count), c.Moved);
        EXPECT_EQ(at, c.To);
    }
    // Moved by whole units, a position stops short of an end where no unit begins.
    TPosition at{0, 1};
    EXPECT_EQ(model.Move(at, Line, 5, true), 1);
    EXPECT_EQ(at, (TPosition{1, 0}));
}

// On a text ending in a line break, whole-unit moves (UI Automation's) go no further than the last
// line break, and back from there as from anywhere; the caret's moves go on to the empty last line.
TEST(LogText, WholeUnitsNeverMoveOntoTheEmptyLastLine)
{
    const TLogText model = TextOf(L"ab cd\r\nef\r\n");
    struct TCase {
        TTextUnit Unit = TTextUnit::Character;
        TPosition From;
        int Count = 0;
        bool WholeUnits = true;
        TPosition To;
        int Moved = 0;
    };
    using enum TTextUnit;
    const TCase cases[] = {
        {Line, {1, 0}, 1, true, {1, 0}, 0},        {Line, {0, 0}, 5, true, {1, 0}, 1},
        {Line, {1, 0}, 1, false, {2, 0}, 1},       {Line, {1, 0}, -1, true, {0, 0}, -1},
        {Word, {1, 2}, 1, true, {1, 2}, 0},        {Word, {1, 0}, 2, true, {1, 2}, 1},
        {Word, {1, 0}, 9, true, {1, 2}, 1},        {Word, {1, 2}, 1, false, {2, 0}, 1},
        {Word, {1, 2}, -1, true, {1, 0}, -1},      {Character, {1, 2}, 1, true, {1, 2}, 0},
        {Character, {0, 0}, 99, true, {1, 2}, 8},  {Character, {1, 2}, 1, false, {2, 0}, 1},
        {Character, {1, 2}, -1, true, {1, 1}, -1}, {Character, {2, 0}, -1, true, {1, 2}, -1},
        {Document, {0, 0}, 1, true, {0, 0}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(c.Unit) << " from "
                                        << testing::PrintToString(c.From) << " by " << c.Count
                                        << (c.WholeUnits ? " whole" : ""));
        TPosition at = c.From;
        EXPECT_EQ(model.Move(at, c.Unit, c.Count, c.WholeUnits), c.Moved);
        EXPECT_EQ(at, c.To);
    }
}

// Text with surrogate pairs (U+1F600 is D83D DE00), lone halves, blanks, empty lines and a long line.
std::wstring MixedText()
{
    std::wstring text = L"a\U0001F600b \U0001F600\U0001F600 c\r\n\r\n\xD800x\xDC00 \xDC00\xD800\r\n  tab\there\r\n";
    for (int i = 0; i < 40; ++i)
        text += i % 3 == 0 ? L"\U0001F600" : i % 3 == 1 ? L"word " : L"x";
    return text + L"\r\nend \U0001F600";
}

TEST(LogText, AMoveGoesAsFarAsSteppingByUnitsAndGivesTheStepsTaken)
{
    // Moves skip lines and count characters a word at a time: they must land where steps land.
    for (const std::wstring& text : {MixedText(), MixedText() + L"\r\n"}) {
        const TLogText model = TextOf(text);
        for (const TTextUnit unit : {TTextUnit::Character, TTextUnit::Word, TTextUnit::Line, TTextUnit::Document}) {
            std::vector<TPosition> starts = {TPosition{}};
            while (const auto next = model.Next(starts.back(), unit))
                starts.push_back(*next);
            const auto count = static_cast<int>(starts.size());
            for (int from = 0; from < count; from += 3) {
                for (int by = -count - 1; by <= count + 1; ++by) {
                    SCOPED_TRACE(testing::Message() << "unit " << static_cast<int>(unit) << " from "
                                                    << testing::PrintToString(starts[static_cast<size_t>(from)])
                                                    << " by " << by);
                    const int to = std::clamp(from + by, 0, count - 1);
                    TPosition at = starts[static_cast<size_t>(from)];
                    EXPECT_EQ(model.Move(at, unit, by), to - from);
                    EXPECT_EQ(at, starts[static_cast<size_t>(to)]);
                    // By whole units, never onto the end, though a unit starts there on an empty last line.
                    const int wholeTo = by > 0 ? std::min(to, std::max(from, count - 2)) : to;
                    at = starts[static_cast<size_t>(from)];
                    EXPECT_EQ(model.Move(at, unit, by, true), wholeTo - from);
                    EXPECT_EQ(at, starts[static_cast<size_t>(wholeTo)]);
                }
            }
        }
    }
}

TEST(LogText, ASurrogatePairIsOneCharacterAndALoneSurrogateOneOfItsOwn)
{
    // U+1F600 is the pair D83D DE00; then a lone high, a lone low, and a low before a high.
    const TLogText model = TextOf(L"a\U0001F600b\r\n\xD800x\xDC00\xDC00\xD800");
    struct TCase {
        TPosition At;
        bool Starts = false; // a character starts there
        std::optional<TPosition> Next;
        std::optional<TPosition> Previous;
        TPosition Around; // the end of the character around it
    };
    const TCase cases[] = {
        {{0, 1}, true, TPosition{0, 3}, TPosition{0, 0}, {0, 3}},
        {{0, 3}, true, TPosition{0, 4}, TPosition{0, 1}, {0, 4}},
        {{1, 0}, true, TPosition{1, 1}, TPosition{0, 4}, {1, 1}},
        {{1, 1}, true, TPosition{1, 2}, TPosition{1, 0}, {1, 2}},
        {{1, 2}, true, TPosition{1, 3}, TPosition{1, 1}, {1, 3}},
        {{1, 3}, true, TPosition{1, 4}, TPosition{1, 2}, {1, 4}},
        {{1, 4}, true, TPosition{1, 5}, TPosition{1, 3}, {1, 5}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.At));
        EXPECT_EQ(model.IsUnitStart(c.At, TTextUnit::Character), c.Starts);
        EXPECT_EQ(model.Next(c.At, TTextUnit::Character), c.Next);
        EXPECT_EQ(model.Previous(c.At, TTextUnit::Character), c.Previous);
        EXPECT_EQ(model.UnitAround(c.At, TTextUnit::Character), std::make_pair(c.At, c.Around));
    }
    // Between the halves of the pair no character starts, and no position lies.
    EXPECT_FALSE(model.IsUnitStart({0, 2}, TTextUnit::Character));
    EXPECT_EQ(model.InText({0, 2}), (TPosition{0, 1}));
    EXPECT_EQ(model.UnitAround({0, 1}, TTextUnit::Character), std::make_pair(TPosition{0, 1}, TPosition{0, 3}));
    TPosition at{};
    EXPECT_EQ(model.Move(at, TTextUnit::Character, 3), 3);
    EXPECT_EQ(at, (TPosition{0, 4}));
    EXPECT_EQ(model.Move(at, TTextUnit::Character, -2), -2);
    EXPECT_EQ(at, (TPosition{0, 1}));
    // A cut short of the whole text never ends inside the pair.
    EXPECT_EQ(model.Text({}, model.End(), 2), L"a");
    EXPECT_EQ(model.Text({}, model.End(), 3), L"a\U0001F600");
    EXPECT_EQ(model.Text({1, 0}, model.End(), 2), L"\xD800x");
}

TEST(LogText, TheWordAtAPositionIsTheRunOfCharactersOrBlanksThere)
{
    const TLogText model = TextOf(L"copy C:\\data\\my_file.txt\tnow  \r\n\r\nx");
    struct TCase {
        TPosition At;
        TPosition First;
        TPosition Last;
    };
    const TCase cases[] = {
        {{0, 0}, {0, 0}, {0, 4}},   {{0, 3}, {0, 0}, {0, 4}},   {{0, 4}, {0, 4}, {0, 5}},
        {{0, 15}, {0, 5}, {0, 24}}, {{0, 24}, {0, 24}, {0, 25}}, {{0, 26}, {0, 25}, {0, 28}},
        {{0, 29}, {0, 28}, {0, 30}}, {{0, 30}, {0, 28}, {0, 30}}, {{1, 0}, {1, 0}, {1, 0}},
        {{2, 0}, {2, 0}, {2, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.At));
        const auto [first, last] = model.WordAt(c.At);
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(last, c.Last);
    }
}

TEST(LogText, WordEdgesLieWhereTheRunsOfCharactersAndBlanksMeet)
{
    const TLogText model = TextOf(L"copy C:\\data\\my_file.txt\tnow  \r\n\r\nx");
    struct TCase {
        size_t Line;
        std::vector<size_t> Edges; // every column of the line, and none but these, is an edge
    };
    const TCase cases[] = {{0, {0, 4, 5, 24, 25, 28, 30}}, {1, {0}}, {2, {0, 1}}};
    for (const TCase& c : cases)
        for (size_t column = 0; column <= model.Line(c.Line).size(); ++column) {
            SCOPED_TRACE(testing::PrintToString(TPosition{c.Line, column}));
            EXPECT_EQ(model.IsWordEdge({c.Line, column}), std::ranges::count(c.Edges, column) == 1);
        }
}

TEST(LogText, AppendsLogTextInPiecesAsAConsoleShowsIt)
{
    struct TCase {
        const char* Name;
        std::vector<std::wstring> Pieces;
        std::vector<std::wstring> Lines;
    };
    const TCase cases[] = {
        {"CrLfEndsALine", {L"a\r\nb"}, {L"a", L"b"}},
        {"CrLfSplitAcrossPieces", {L"a\r", L"\nb"}, {L"a", L"b"}},
        {"LoneLfEndsALine", {L"a\nb\n"}, {L"a", L"b", L""}},
        {"LoneCrReplacesTheLine", {L"50%", L"\r60%"}, {L"60%"}},
        {"LoneCrsWithinAPiece", {L"x\r\n10%\r20%\r", L"30%\r\n"}, {L"x", L"30%", L""}},
        {"LoneCrBeforeALineBreak", {L"a\rb\r\n"}, {L"b", L""}},
        {"CrAtTheEndWaitsForWhatFollows", {L"done\r"}, {L"done"}},
        {"CrAtTheEndThenAnEmptyPiece", {L"done\r", L""}, {L"done"}},
        {"CrThenCrLf", {L"abc\r\r\nnext"}, {L"abc", L"next"}},
        {"CrsThenLf", {L"abc\r\r\r\n"}, {L"abc", L""}},
        {"CrsAtTheEnd", {L"abc\r\r\r"}, {L"abc"}},
        {"CrsThenText", {L"abc\r\r\rxy"}, {L"xy"}},
        {"CrsAcrossPiecesThenLf", {L"abc\r", L"\r", L"\r\n"}, {L"abc", L""}},
        {"CrsAcrossPiecesThenText", {L"abc\r", L"\r", L"xy"}, {L"xy"}},
        {"LoneCrOnAnEmptyLastLine", {L"line\r\n", L"\rnew"}, {L"line", L"new"}},
        {"LoneCrAloneInAPiece", {L"ab", L"\r", L"c"}, {L"c"}},
        {"ReSentGrowingLine", {L">> tool\r\n", L"progress .", L"\rprogress ..", L"\rprogress ... done\r\n"},
         {L">> tool", L"progress ... done", L""}},
        {"Nothing", {}, {L""}},
        {"LongLines", {L"0123456789abcdef\tghij\r\nklmnopqrstuvwxyz0\n12345678\rabcdefghijklmnopq"},
         {L"0123456789abcdef\tghij", L"klmnopqrstuvwxyz0", L"abcdefghijklmnopq"}},
        {"CharactersAboveU8000", {L"\u8000\u9000\uffffabcd\u8001xyz\r\nnext"}, {L"\u8000\u9000\uffffabcd\u8001xyz", L"next"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogText model;
        for (const std::wstring& piece : c.Pieces)
            model.Append(piece);
        EXPECT_EQ(LinesOf(model), c.Lines);
        EXPECT_EQ(model.Length(), model.Text({}, model.End()).size());
    }
}

TEST(LogText, AppendSaysFromWhereTheTextIsNew)
{
    struct TCase {
        const wchar_t* Before = nullptr;
        const wchar_t* Added = nullptr;
        TPosition From;
    };
    const TCase cases[] = {
        {L"abc", L"d", {0, 3}},         {L"abc", L"\rxy", {0, 0}},       {L"a\r\nb", L"\r\nc", {1, 1}},
        {L"a\r\nb", L"c\r\nd\re", {1, 1}}, {L"a\r", L"\nb", {0, 1}}, {L"a\r", L"b", {0, 0}},
        {L"a\r", L"\r\nb", {0, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.Before) << " + " << testing::PrintToString(c.Added));
        TLogText model = TextOf(c.Before);
        EXPECT_EQ(model.Append(c.Added), c.From);
    }
}

struct TPiece {
    TOutputKind Kind;
    const wchar_t* Text;
};

TPiece Tool(const wchar_t* text)
{
    return {TOutputKind::Program, text};
}

TPiece Own(const wchar_t* text)
{
    return {TOutputKind::OwnLine, text};
}

TEST(LogText, TakesTheProgramsWholeLinesWhileTheyFitThenNoneOfItsText)
{
    struct TCase {
        const char* Name;
        size_t ProgramRoom; // the limit less the room kept for own lines
        std::vector<TPiece> Pieces;
        std::vector<std::wstring> Lines;
        bool Full;
        size_t Dropped;
    };
    const TCase cases[] = {
        {"WholeLinesWhileThereIsRoom", 12, {Tool(L"abc\r\ndef\r\n")}, {L"abc", L"def", L""}, false, 0},
        {"ExactlyFull", 12, {Tool(L"abcdefghij\r\n")}, {L"abcdefghij", L""}, false, 0},
        {"LineThatDoesNotFitIsDroppedWhole", 12, {Tool(L"abc\r\ndefghijk\r\nxy\r\n")}, {L"abc", L""}, true, 14},
        {"NoLaterLineAfterTheGap", 12, {Tool(L"abc\r\ndefghijklmn\r\n"), Tool(L"x\r\n")}, {L"abc", L""}, true, 16},
        {"LaterTextInTheSamePieceDropped", 12, {Tool(L"abcdefghijklmn\r\nx\r\ny")}, {L""}, true, 20},
        {"GrowingLineTakenBackWhenItOutgrowsTheRoom", 12, {Tool(L"ab\r\ncd"), Tool(L"efghijkl"), Tool(L"mn\r\n")},
         {L"ab", L""}, true, 14},
        {"LineBreakThatDoesNotFitDropsItsLine", 12, {Tool(L"abcdefghijk\r\n")}, {L""}, true, 12},
        {"LoneCrGivesItsLinesRoomBack", 12, {Tool(L"0123456789"), Tool(L"\rabcdefghij\r\n")}, {L"abcdefghij", L""},
         false, 0},
        {"CrsBeforeALineBreakNeedNoRoom", 12, {Tool(L"abcdefghij\r\r\r\r\r\n")}, {L"abcdefghij", L""}, false, 0},
        {"OwnLinesUseTheKeptRoom", 12, {Tool(L"0123456789\r\n"), Own(L"<< ExitCode = 0\r\n")},
         {L"0123456789", L"<< ExitCode = 0", L""}, false, 0},
        {"OwnLineAfterAFullLogStandsOnALineOfItsOwn", 20,
         {Own(L">> tool\r\n"), Tool(L"ab\r\ncd"), Tool(L"efghijklmnop"), Own(L"<< end\r\n")},
         {L">> tool", L"ab", L"<< end", L""}, true, 14},
        {"OwnLineEndsABegunLine", 12, {Tool(L"ab\r\ncd"), Own(L"<< end\r\n")}, {L"ab", L"cd", L"<< end", L""}, false,
         0},
        {"OwnLineEndsALineWithACrAfterIt", 12, {Tool(L"ab\r"), Own(L"<< end\r\n")}, {L"ab", L"<< end", L""}, false, 0},
        {"OwnLineTooLongEvenForTheKeptRoom", 0,
         {Own(L"<< a line of the runner's own that is longer than sixty-four characters\r\n"), Tool(L"x\r\n")},
         {L""}, true, 76},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogText model;
        model.SetLimit(c.ProgramRoom + TLogText::OwnLineRoom);
        for (const TPiece& piece : c.Pieces)
            model.Append(piece.Text, piece.Kind);
        EXPECT_EQ(LinesOf(model), c.Lines);
        EXPECT_EQ(model.Full(), c.Full);
        EXPECT_EQ(model.Dropped(), c.Dropped);
        EXPECT_EQ(model.Length(), model.Text({}, model.End()).size());
    }
}

TEST(LogText, ClearForgetsThatTheTextWasFull)
{
    TLogText model;
    model.SetLimit(8 + TLogText::OwnLineRoom);
    model.Append(L"abcdefghij\r\n");
    ASSERT_TRUE(model.Full());
    model.Clear();
    EXPECT_FALSE(model.Full());
    EXPECT_EQ(model.Dropped(), 0u);
    model.Append(L"after\r\n");
    EXPECT_EQ(LinesOf(model), (std::vector<std::wstring>{L"after", L""}));
}

TEST(LogText, LinesPastTheFirstBlocksOfLineStarts)
{
    TLogText model;
    for (int round = 0; round < 2; ++round) {
        model.Clear();
        std::wstring blank;
        for (int line = 0; line < 300'000; ++line)
            blank += L"\r\n";
        model.Append(blank);
        model.Append(L"end\r\n");
        model.Append(blank);
        ASSERT_EQ(model.LineCount(), 600'002u);
        EXPECT_EQ(model.Line(300'000), L"end");
        EXPECT_EQ(model.Line(300'001), L"");
        EXPECT_EQ(model.OffsetOf({300'001, 0}), 600'005u);
        EXPECT_EQ(model.PositionOf(600'005), (TPosition{300'001, 0}));
        EXPECT_EQ(model.Line(600'001), L"");
    }
}

// What the process has committed, in bytes.
size_t Committed()
{
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return memory.PagefileUsage;
}

TEST(LogText, ABlankLineCostsWhatTwoCharactersOfTextCost)
{
    // Four bytes a line, whatever the build: its start, which a log of the limit's size can tell.
    constexpr size_t Lines = 10'000'000;
    std::wstring blank;
    for (int line = 0; line < 100'000; ++line)
        blank += L"\r\n";
    TLogText model;
    model.Append(L"first");
    const size_t before = Committed();
    for (size_t line = 0; line < Lines; line += 100'000)
        model.Append(blank);
    const size_t grown = Committed() - before;
    ASSERT_EQ(model.LineCount(), Lines + 1);
    EXPECT_LT(static_cast<double>(grown), 1.1 * 4 * Lines) << grown / 1024 / 1024 << " MiB";
}

} // namespace

namespace {

// What filling a log of limit characters to the full commits, in bytes, the text coming in pieces of
// the given line.
size_t CommittedWhenFull(size_t limit, const std::wstring& line)
{
    std::wstring piece;
    while (piece.size() < 100'000)
        piece += line;
    const size_t before = Committed();
    TLogText model;
    model.SetLimit(limit);
    while (!model.Full())
        model.Append(piece);
    return Committed() - before;
}

TEST(LogText, AFullLogWithColoursTakesLittleMoreThanOneOfPlainLines)
{
    constexpr size_t Limit = 20'000'000;
    const size_t plain = CommittedWhenFull(Limit, std::wstring(78, L'x') + L"\r\n");
    std::wstring everyCharacter;
    for (int i = 0; i < 78; ++i)
        everyCharacter += (i % 2 == 0 ? L"\x1b[31mx" : L"\x1b[32mx");
    const size_t coloured = CommittedWhenFull(Limit, everyCharacter + L"\r\n");
    const size_t someColour = CommittedWhenFull(Limit, L"\x1b[33mWARN\x1b[0m " + std::wstring(73, L'x') + L"\r\n");
    EXPECT_LT(static_cast<double>(coloured), 1.2 * static_cast<double>(plain))
        << coloured / 1024 << " KiB against " << plain / 1024;
    EXPECT_LT(static_cast<double>(someColour), 1.2 * static_cast<double>(plain))
        << someColour / 1024 << " KiB against " << plain / 1024;
}

TEST(LogText, ColoursCostNothingWhereThereAreNone)
{
    TLogText model;
    model.Append(L"plain\r\n\x1b[0mstill plain\x1b[39;49m\r\n");
    EXPECT_FALSE(model.HasColours());
    model.Append(L"\x1b[31mred\x1b[0m\r\n");
    EXPECT_TRUE(model.HasColours());
    model.Clear();
    EXPECT_FALSE(model.HasColours());
}

} // namespace

namespace {

// Address space taken from the process, all but pieces of a megabyte here and there, and given back
// when the object goes: a 32-bit program that has run long, or beside a greedy library.
class TAddressSpaceInPieces {
public:
    TAddressSpaceInPieces()
    {
        for (const size_t block : {size_t{64} << 20, size_t{1} << 20, size_t{64} << 10})
            while (void* const taken = VirtualAlloc(nullptr, block, MEM_RESERVE, PAGE_NOACCESS))
                FTaken.push_back({taken, block});
        // Every eighth megabyte back: 1 MiB pieces, none of them next to another.
        size_t megabytes = 0;
        for (auto& [address, size] : FTaken)
            if (size == (size_t{1} << 20) && ++megabytes % 8 == 0) {
                VirtualFree(address, 0, MEM_RELEASE);
                address = nullptr;
            }
    }
    ~TAddressSpaceInPieces()
    {
        for (const auto& [address, size] : FTaken)
            if (address)
                VirtualFree(address, 0, MEM_RELEASE);
    }
    TAddressSpaceInPieces(const TAddressSpaceInPieces&) = delete;
    TAddressSpaceInPieces& operator=(const TAddressSpaceInPieces&) = delete;

private:
    std::vector<std::pair<void*, size_t>> FTaken;
};

} // namespace

// The log's room grows in steps: a fresh log takes its first lines where no block of its whole
// capacity is left, keeps what it could take when there is no room for more, and still takes the
// runner's exit line after it.
TEST(LogText, TakesWhatFitsWhereAddressSpaceIsLeftOnlyInSmallPieces)
{
    if (sizeof(void*) > 4)
        GTEST_SKIP() << "a 64-bit address space is too large to take from a test";
    TLogText log;
    const std::wstring line(99, L'x');
    size_t lines = 0;
    {
        const TAddressSpaceInPieces pieces;
        log.Append(L">> the echo line\r\n", TOutputKind::OwnLine);
        log.Append(L"first line\r\n", TOutputKind::Program);
        try {
            for (; lines < 1'000'000; ++lines)
                log.Append(line + L"\r\n", TOutputKind::Program);
        } catch (const std::bad_alloc&) {
        }
        EXPECT_LT(lines, 1'000'000u) << "the address space was not taken";
        log.Append(L"<< ExitCode = 0\r\n", TOutputKind::OwnLine);
    }
    EXPECT_EQ(log.Text({0, 0}, {2, 0}), L">> the echo line\r\nfirst line\r\n");
    ASSERT_GE(log.LineCount(), 2u);
    EXPECT_EQ(log.Line(log.LineCount() - 2), L"<< ExitCode = 0");
    EXPECT_EQ(log.Line(log.LineCount() - 3), lines > 0 ? line : L"first line") << "whole lines before it";
    log.Clear();
    for (int n = 0; n < 100'000; ++n)
        log.Append(line + L"\r\n", TOutputKind::Program);
    EXPECT_EQ(log.Length(), 100'000u * 101u) << "room grows again once the address space is back";
}
