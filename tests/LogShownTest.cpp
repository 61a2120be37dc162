// Byte streams that console programs write, and the lines a console shows of them: one table, run on
// the log's model and on the tests' oracle, whole, cut anywhere in two, and byte by byte.
#include "AnsiText.h"
#include "CaseTables.h"
#include "ConsoleOracle.h"
#include "MarkedText.h"
#include "u_LogText.h"
#include "u_OutputChunker.h"
#include "u_OutputKind.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A mark where colours change, as TConsoleOracle::Marked puts it.
std::wstring In(TConsoleColour foreground, TConsoleColour background = DefaultColour)
{
    return ColourMark({foreground, background});
}

const std::wstring Plain = In(DefaultColour);

// The runner's own line that follows the program's text, on a line of its own.
const std::wstring ExitLine = L"<< ExitCode = 0\r\n";

// What a log shows of a program's bytes when they come in the given pieces, the chunker asked for its
// lines and its open text after each, then the exit line.
template <class TLog>
std::wstring ShownInPieces(const std::vector<std::string>& pieces, unsigned codePage)
{
    TOutputChunker chunker(codePage);
    TLog log;
    for (const auto& piece : pieces) {
        chunker.Add(piece);
        log.Append(chunker.TakeLines());
        log.Append(chunker.TakeOpenText());
    }
    log.Append(chunker.Finish());
    log.Append(ExitLine, TOutputKind::OwnLine);
    if constexpr (std::is_same_v<TLog, TLogText>)
        return MarkedText(log);
    else
        return log.Marked();
}

struct TShownCase {
    const char* Name;
    std::string Bytes;
    unsigned CodePage;
    std::wstring Shown;
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TShownCase ShownCases[] = {
    {"EveryKindOfLineBreak", "a\r\nb\r\r\nc\n\rd\ne", 0, L"a\r\nb\r\nc\r\nd\r\ne\r\n"},
    {"BlankLines", "a\r\n\r\nb\r\n\r\n\r\n\r\nc\n\nd\r\r\n\r\r\n", 0,
     L"a\r\n\r\nb\r\n\r\n\r\n\r\nc\r\n\r\nd\r\n\r\n"},
    {"StartsWithBlankLines", "\r\n\n\r\r\nx\r\n", 0, L"\r\n\r\n\r\nx\r\n"},
    {"CrProgress", "10%\r20%\r30%\r\n", 0, L"30%\r\n"},
    {"ProgressBetweenLines", "a\r\n\r10%\r100%\r\nb\r\n", 0, L"a\r\n100%\r\nb\r\n"},
    {"ProgressGetsShorter", "100%\rdone", 0, L"done\r\n"},
    {"CrsBeforeALineEndLeaveTheLine", "abc\r\r\r\nz\r\n", 0, L"abc\r\nz\r\n"},
    {"CrsBeforeTextReplaceTheLine", "abc\r\r\rxy\r\n", 0, L"xy\r\n"},
    {"CrsAtTheEnd", "abc\r\r\r", 0, L"abc\r\n"},
    {"LoneCrAtTheEnd", "50%\r", 0, L"50%\r\n"},
    {"CrCrAtTheEnd", "x\r\r", 0, L"x\r\n"},
    {"EndsInLf", "u\nv\n", 0, L"u\r\nv\r\n"},
    {"Utf8", "J\xc3\xb6rg \xe2\x82\xac \xf0\x9f\x98\x80\r\n", 0, L"J\u00f6rg \u20ac \U0001F600\r\n"},
    {"Utf8Progress", "\xc3\xa4 1\r\xc3\xa4 2\r\n", 0, L"\u00e4 2\r\n"},
    {"Utf8LineThatEndsAnsi", "J\xc3\xb6rg caf\xe9\r\n", 0, Ansi("J\xc3\xb6rg caf\xe9") + L"\r\n"},
    {"Utf8LineThenAnsiLine", "J\xc3\xb6rg\r\ncaf\xe9\r\n", 0, L"J\u00f6rg\r\n" + Ansi("caf\xe9") + L"\r\n"},
    {"ShiftJis", "\x82\xa0\x82\xa2 \x83\x5c\r\n", 932, L"\u3042\u3044 \u30bd\r\n"},
    {"ShiftJisThatBeganAsUtf8", "\xe3\x81\x82\xa2", 932, L"\u7e3a\u3044\r\n"},
    {"ShiftJisThatBeganAsUtf8Ended", "\xe3\x81\x82\xa2\r\nok\r\n", 932, L"\u7e3a\u3044\r\nok\r\n"},
    {"NulsDropped", "x\0y\r\n\0\r\n"s, 0, L"xy\r\n\r\n"},
    // NULs at each place of the words the search looks at, a word of them, and the last byte.
    {"NulsDroppedAnywhereInLongLines", "\0abcdefghijklmn\0pqrstu\0wx\r\n\0\0\0\0\0\0\0\0yz0123456789abc\0"s, 0,
     L"abcdefghijklmnpqrstuwx\r\nyz0123456789abc\r\n"},
    // Lines longer than the words the scan looks at, with line breaks, tabs and encodings anywhere.
    {"LongLines", "0123456789abcdefghij\r\n\tklmnopqrstuvwxyz\t0123\r\n456789abcdef\n", 0,
     L"0123456789abcdefghij\r\n\tklmnopqrstuvwxyz\t0123\r\n456789abcdef\r\n"},
    {"LongLineProgress", "progress 0123456789 10%\rprogress 0123456789 100%\r\n", 0,
     L"progress 0123456789 100%\r\n"},
    {"LongLineUtf8PastItsStart", "abcdefghijklmnopqrstuvwxyz J\xc3\xb6rg\r\n", 0, L"abcdefghijklmnopqrstuvwxyz J\u00f6rg\r\n"},
    {"LongLineAnsiPastItsStart", "abcdefghijklmnopqrstuvwxyz caf\xe9\r\n", 0,
     Ansi("abcdefghijklmnopqrstuvwxyz caf\xe9") + L"\r\n"},
    // Backspace steps back a character, never past the line's start; what follows goes over the line.
    {"BackspacesOverwrite", "abc\b\bXY\r\n", 0, L"aXY\r\n"},
    {"BackspaceCounter", "50%\b\b\b75%\r\n", 0, L"75%\r\n"},
    {"BackspaceKeepsTheTail", "abcdef\b\b\b\bX\r\n", 0, L"abXdef\r\n"},
    {"BackspaceSpinner", "working |\b/\b-\b\\\b|\r\n", 0, L"working |\r\n"},
    {"BackspaceAtTheStart", "\b\bstart\r\nx\b\b\by\r\n", 0, L"start\r\ny\r\n"},
    {"BackspaceOverAPair", "x\xf0\x9f\x98\x80\bY\r\n", 0, L"xY\r\n"},
    {"BackspaceAfterCrDoesNothing", "abc\r\bX\r\n", 0, L"X\r\n"},
    {"BackspaceAtTheEnd", "ab\b", 0, L"ab\r\n"},
    // The one difference from a console: a CR followed by text replaces the whole line.
    {"CrReplacesTheLine", "long text 1234567890\rshort\r\n", 0, L"short\r\n"},
    {"ArchiverProgress", "  7% 12 a.bin\r                              \r 42% 30 b.bin", 0, L" 42% 30 b.bin\r\n"},
    // Colours, as the console's SGR sequences set them.
    {"Colours", "\x1b[35mDEBUG \x1b[0mtext\r\n", 0, In(IndexedColour(5)) + L"DEBUG " + Plain + L"text\r\n"},
    {"BoldBrightens", "\x1b[1;31mA\x1b[22mB\x1b[0mC\r\n", 0,
     In(IndexedColour(9)) + L"A" + In(IndexedColour(1)) + L"B" + Plain + L"C\r\n"},
    {"BrightColours", "\x1b[92;104mG\x1b[39mH\x1b[49mI\r\n", 0,
     In(IndexedColour(10), IndexedColour(12)) + L"G" + In(DefaultColour, IndexedColour(12)) + L"H" + Plain + L"I\r\n"},
    {"IndexedAndRgbColours", "\x1b[38;5;200;48;2;1;2;3mX\x1b[39;49mY\x1b[38;2;9;8;7mZ\x1b[m\r\n", 0,
     In(IndexedColour(200), RgbColour(1, 2, 3)) + L"X" + Plain + L"Y" + In(RgbColour(9, 8, 7)) + L"Z\r\n"},
    {"ColoursGoOnToTheNextLine", "\x1b[31mred\r\nstill\x1b[0m\r\nplain\r\n", 0,
     In(IndexedColour(1)) + L"red\r\n" + In(IndexedColour(1)) + L"still\r\nplain\r\n"},
    {"ColouredProgress", "\x1b[32m50%\r\x1b[33m75%\x1b[0m\r\n", 0, In(IndexedColour(3)) + L"75%\r\n"},
    {"ColourOverwritten", "abcd\b\b\x1b[31mX\x1b[0m\r\n", 0, L"ab" + In(IndexedColour(1)) + L"X" + Plain + L"d\r\n"},
    {"MalformedColoursIgnored", "\x1b[38;5mA\x1b[38;2;1;2mB\x1b[38;5;300mC\x1b[0m\r\n", 0, L"ABC\r\n"},
    // Erase in line and moves within it.
    {"EraseToTheEnd", "abcdef\x1b[3D\x1b[K\r\n", 0, L"abc\r\n"},
    {"EraseToTheEndByDefault", "abcdef\x1b[3D\x1b[0K!\r\n", 0, L"abc!\r\n"},
    {"EraseToTheStart", "abcdef\x1b[3D\x1b[1K\r\n", 0, L"    ef\r\n"},
    {"EraseTheLine", "abcdef\x1b[2KX\r\n", 0, L"      X\r\n"},
    {"MoveToAColumn", "abc\x1b[5GX\x1b[GY\r\n", 0, L"Ybc X\r\n"},
    {"MoveForwardAndBack", "abcdef\x1b[1GX\x1b[2CY\x1b[CZ\x1b[DW\r\n", 0, L"XbcYeW\r\n"},
    {"MoveBackNeverPastTheStart", "ab\x1b[9DX\r\n", 0, L"Xb\r\n"},
    // Everything else is left out.
    {"OtherSequencesLeftOut", "a\x1b[?25lb\x1b]0;title\x07" "c\x1b]8;;u\x1b\\d\x1b(Be\x1b" "7f\x1b[2Jg\x1b[5Ah\r\n", 0,
     L"abcdefgh\r\n"},
    {"LoneEscapes", "a\x1b\r\nb\x1b\x1b[31mc\x1b[0m\r\n", 0, L"a\r\nb" + In(IndexedColour(1)) + L"c\r\n"},
    {"SequenceCutByALineEnd", "a\x1b[3\r\nb\x1b]0;t\r\nc\r\n", 0, L"a\r\nb\r\nc\r\n"},
    {"SequenceCutByTheEnd", "x\x1b[12", 0, L"x\r\n"},
    {"StringCutByTheEnd", "x\x1b]0;never ended", 0, L"x\r\n"},
    {"EndlessSequenceDropped", "a\x1b[" + std::string(5000, '1') + "mb\r\n", 0, L"ab\r\n"},
    {"CancelEndsASequence", "a\x1b[31\x18" "b\r\n", 0, L"ab\r\n"},
};

class ShownTable : public ::testing::TestWithParam<TShownCase> {};

template <class TLog>
void ExpectShownWhereverTheReadsFall(const TShownCase& c)
{
    const std::wstring shown = c.Shown + ExitLine;
    EXPECT_EQ(ShownInPieces<TLog>({c.Bytes}, c.CodePage), shown);
    for (size_t cut = 1; cut < c.Bytes.size(); ++cut)
        EXPECT_EQ(ShownInPieces<TLog>({c.Bytes.substr(0, cut), c.Bytes.substr(cut)}, c.CodePage), shown)
            << "cut " << cut;
    std::vector<std::string> bytes;
    for (const char b : c.Bytes)
        bytes.emplace_back(1, b);
    EXPECT_EQ(ShownInPieces<TLog>(bytes, c.CodePage), shown) << "byte by byte";
}

TEST_P(ShownTable, ByTheLog)
{
    ExpectShownWhereverTheReadsFall<TLogText>(GetParam());
}

TEST_P(ShownTable, ByTheOracle)
{
    ExpectShownWhereverTheReadsFall<TConsoleOracle>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownTable, ::testing::ValuesIn(ShownCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
