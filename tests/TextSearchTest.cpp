#include "u_TextSearch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

namespace {

// The log's text model holding text whose lines end in LF.
TLogText TextOf(std::wstring_view text)
{
    TLogText model;
    model.Append(text);
    return model;
}

constexpr size_t None = static_cast<size_t>(-1);

struct TSearchCase {
    const char* Name;
    const wchar_t* Text; // lines separated by "\n"
    const wchar_t* What;
    bool MatchCase;
    bool WholeWord;
    bool Down;
    // Going down, a match may start at From or later; going up, it must end at From or earlier. In
    // "component x component" the second word covers columns 12 to 21, so going up from 21 finds
    // it, and from 20 finds the one at 0.
    TTextPosition From;
    TTextPosition Found; // line None: no match
    // Given where What holds a line break, since the match then ends on another line than it
    // starts.
    TTextPosition FoundEnd{None, 0}; // line None: the length of What after Found, on its line
};

void PrintTo(const TSearchCase& c, std::ostream* out)
{
    *out << c.Name;
}

} // namespace

// GoogleTest finds PrintTo through the namespace of the argument's type, and that lookup does not
// see into an unnamed namespace nested there. So this overload stands outside, while the one for
// TSearchCase sits beside its type.
void PrintTo(const TTextMatch& match, std::ostream* out)
{
    *out << "(" << match.From.Line << ", " << match.From.Column << ") to (" << match.To.Line << ", "
         << match.To.Column << ")";
}

namespace {

// A line break in What is written \r\n and stands for the step to the next line; half of one takes
// the whole break, so "b\r" in "ab\ncd" ends at {1, 0}. A whole word is bounded by blanks, tabs or
// the line's ends, not by punctuation: in "(component) component" the match is at 12. It cannot
// hold a line break. Half of a surrogate pair is no match, but a lone surrogate is:
// ALoneSurrogateIsACharacter has a pair at 0 and 1 and a blank at 2, so the match is at 3.
const TSearchCase SearchCases[] = {
    {"DownFromStart", L"a component\ncomponent", L"component", false, false, true, {0, 0}, {0, 2}},
    {"DownStartsAtFrom", L"a component\ncomponent", L"component", false, false, true, {0, 2}, {0, 2}},
    {"DownPastFromGoesToNextLine", L"a component\ncomponent", L"component", false, false, true, {0, 3}, {1, 0}},
    {"DownStopsAtTheEnd", L"component\nnothing", L"component", false, false, true, {0, 1}, {None, 0}},
    {"UpEndsAtFrom", L"component x component", L"component", false, false, false, {0, 21}, {0, 12}},
    {"UpBeforeFrom", L"component x component", L"component", false, false, false, {0, 20}, {0, 0}},
    {"UpGoesToEarlierLines", L"component\nx\ncompo", L"component", false, false, false, {2, 5}, {0, 0}},
    {"UpStopsAtTheStart", L"nothing\ncomponent", L"component", false, false, false, {1, 8}, {None, 0}},
    {"IgnoresCase", L"x COMPONENT", L"Component", false, false, true, {0, 0}, {0, 2}},
    {"IgnoresCaseBeyondAscii", L"x \u00c4RGER", L"\u00e4rger", false, false, true, {0, 0}, {0, 2}},
    {"MatchCaseSkipsOtherCase", L"COMPONENT component", L"component", true, false, true, {0, 0}, {0, 10}},
    {"MatchCaseUp", L"component COMPONENT", L"COMPONENT", true, false, false, {0, 19}, {0, 10}},
    {"MatchCaseNone", L"COMPONENT", L"component", true, false, true, {0, 0}, {None, 0}},
    {"WholeWordSkipsPartOfAWord", L"components component", L"component", false, true, true, {0, 0}, {0, 11}},
    {"WholeWordUp", L"component components", L"component", false, true, false, {0, 20}, {0, 0}},
    {"WholeWordTakesPunctuationIn", L"(component) component", L"component", false, true, true, {0, 0}, {0, 12}},
    {"WholeWordBetweenTabs", L"x\tcomponent\ty", L"component", false, true, true, {0, 0}, {0, 2}},
    {"WholeWordWithPunctuation", L"see (component).", L"(component).", false, true, true, {0, 0}, {0, 4}},
    {"WholeWordNotAfterALetter", L"subcomponent", L"component", false, true, true, {0, 0}, {None, 0}},
    {"WholeWordNotBeforeADigit", L"component2", L"component", false, true, true, {0, 0}, {None, 0}},
    {"WholeWordWithBlanksInside", L"an unpacked file", L"unpacked file", false, true, true, {0, 0}, {0, 3}},
    {"AcrossALineBreakIsNone", L"compo\nnent", L"componen", false, false, true, {0, 0}, {None, 0}},
    {"AcrossALineBreakIsNoneUp", L"compo\nnent", L"ponen", false, false, false, {1, 3}, {None, 0}},
    {"ABreakInWhatMatchesALineBreak", L"compo\nnent", L"compo\r\nnent", false, false, true, {0, 0}, {0, 0}, {1, 4}},
    {"ABreakInWhatMatchesALineBreakUp", L"x\ncompo\nnent", L"O\r\nN", false, false, false, {2, 4}, {1, 4}, {2, 1}},
    {"AWholeWordHoldsNoLineBreak", L"compo\nnent", L"compo\r\nnent", false, true, true, {0, 0}, {None, 0}},
    {"PartOfABreakAtTheEndTakesItWhole", L"ab\ncd", L"b\r", false, false, true, {0, 0}, {0, 1}, {1, 0}},
    {"PartOfABreakAtTheStartTakesItWhole", L"ab\ncd", L"\ncd", false, false, true, {0, 0}, {0, 2}, {1, 2}},
    {"ABreakAloneFindsTheNextOne", L"ab\ncd\nef", L"\r\n", false, false, true, {1, 0}, {1, 2}, {2, 0}},
    {"NoBreakAfterTheLastLine", L"ab", L"b\r\n", false, false, true, {0, 0}, {None, 0}},
    {"NotTheLowHalfOfAPair", L"\U0001F600", L"\xDE00", false, false, true, {0, 0}, {None, 0}},
    {"NotTheHighHalfOfAPair", L"\U0001F600", L"\xD83D", true, false, true, {0, 0}, {None, 0}},
    {"ALoneSurrogateIsACharacter", L"\U0001F600 \xDE00", L"\xDE00", true, false, true, {0, 0}, {0, 3}},
    {"APairIsFoundWhole", L"x\U0001F600", L"\U0001F600", false, false, false, {0, 3}, {0, 1}},
    {"OverlappingDown", L"aaa", L"aa", false, false, true, {0, 1}, {0, 1}},
    {"OverlappingUp", L"aaa", L"aa", false, false, false, {0, 3}, {0, 1}},
    {"LongerThanEveryLine", L"ab\ncd", L"abcd", false, false, true, {0, 0}, {None, 0}},
    {"EmptyLinesOnTheWay", L"\n\n\nx", L"x", false, false, true, {0, 0}, {3, 0}},
    {"EmptyWhatFindsNothing", L"abc", L"", false, false, true, {0, 0}, {None, 0}},
    {"FromPastTheLastLineUp", L"x\ny", L"x", false, false, false, {5, 0}, {0, 0}},
};

class TextSearchTable : public ::testing::TestWithParam<TSearchCase> {};

TEST_P(TextSearchTable, FindsWhatNotepadFinds)
{
    const TSearchCase& c = GetParam();
    const auto found = FindInText(TextOf(c.Text), {c.What, c.MatchCase, c.WholeWord, c.Down}, c.From);
    std::optional<TTextMatch> expected;
    // Without a FoundEnd the end is the start plus the length of What: "component" found at {0, 2}
    // must end at {0, 11}.
    if (c.Found.Line != None)
        expected = TTextMatch{c.Found, c.FoundEnd.Line != None
                                           ? c.FoundEnd
                                           : TTextPosition{c.Found.Line, c.Found.Column + std::wstring_view(c.What).size()}};
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSearchTable, ::testing::ValuesIn(SearchCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Within a range, as UI Automation's FindText asks: down the first match, up the last, both whole
// inside the range.
TEST(TextSearch, FindsWithinARange)
{
    const TLogText text = TextOf(L"one two\ntwo one\none");
    struct TCase {
        const wchar_t* What = nullptr;
        bool Down = true;
        TTextPosition Start;
        TTextPosition End;
        std::optional<TTextMatch> Found;
    };
    const TCase cases[] = {
        {L"one", true, {0, 1}, {2, 3}, TTextMatch{{1, 4}, {1, 7}}},
        {L"one", false, {0, 0}, {2, 2}, TTextMatch{{1, 4}, {1, 7}}},
        {L"one", false, {0, 0}, {2, 3}, TTextMatch{{2, 0}, {2, 3}}},
        {L"two", true, {0, 5}, {1, 2}, std::nullopt},
        {L"two", false, {0, 4}, {0, 7}, TTextMatch{{0, 4}, {0, 7}}},
        {L"o\r\nt", true, {0, 0}, {1, 1}, TTextMatch{{0, 6}, {1, 1}}},
        {L"o\r\nt", true, {0, 0}, {1, 0}, std::nullopt},
        {L"ONE", true, {1, 0}, {1, 7}, TTextMatch{{1, 4}, {1, 7}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.What)));
        EXPECT_EQ(FindInText(text, {c.What, false, false, c.Down}, c.Start, c.End), c.Found);
    }
}

// Case is ignored as the system lowers each unit: the long s lowers to itself, though it raises to S.
TEST(TextSearch, IgnoresCaseAsTheSystemLowersEachCharacter)
{
    const TLogText text = TextOf(L"\u017F and S");
    EXPECT_EQ(FindInText(text, {L"s", false, false, true}, {0, 0}), (TTextMatch{{0, 6}, {0, 7}}));
    EXPECT_EQ(FindInText(text, {L"s", true, false, true}, {0, 0}), std::nullopt);
}

// The search skips ahead by what it has seen; it must find what looking at every place finds.
TEST(TextSearch, FindsWhatLookingAtEveryPlaceFinds)
{
    // Lines of a few letters, both cases, blanks and a surrogate pair, from a fixed sequence.
    const wchar_t letters[] = {L'a', L'b', L'A', L'B', L' ', L'a', L'\xD83D', L'\xDE00', L'b', L'a'};
    std::wstring source;
    unsigned seed = 7;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        source += (seed >> 16) % 23 == 0 ? L'\n' : letters[(seed >> 16) % std::size(letters)];
    }
    const TLogText text = TextOf(source);
    const auto lower = [](wchar_t c) {
        CharLowerBuffW(&c, 1);
        return c;
    };
    const auto matchesAt = [&](size_t lineIndex, size_t column, const std::wstring& what, bool matchCase) {
        const std::wstring_view line = text.Line(lineIndex);
        if (column + what.size() > line.size())
            return false;
        for (size_t i = 0; i < what.size(); ++i)
            if (matchCase ? line[column + i] != what[i] : lower(line[column + i]) != lower(what[i]))
                return false;
        const auto splits = [&](size_t at) {
            return at > 0 && at < line.size() && (line[at - 1] & 0xFC00) == 0xD800 && (line[at] & 0xFC00) == 0xDC00;
        };
        return !splits(column) && !splits(column + what.size());
    };
    for (const std::wstring what : {L"a", L"ab", L"bA", L"aba", L"a b", L"\xDE00", L"\U0001F600b", L"abab"}) {
        for (const bool matchCase : {false, true}) {
            for (size_t line = 0; line < text.LineCount(); line += 2) {
                for (size_t column = 0; column <= text.Line(line).size(); column += 3) {
                    const TTextPosition from = text.InText({line, column});
                    std::optional<TTextMatch> down;
                    for (size_t l = from.Line; !down && l < text.LineCount(); ++l)
                        for (size_t c = l == from.Line ? from.Column : 0; !down && c < text.Line(l).size(); ++c)
                            if (matchesAt(l, c, what, matchCase))
                                down = TTextMatch{{l, c}, {l, c + what.size()}};
                    std::optional<TTextMatch> up;
                    for (size_t l = from.Line + 1; !up && l-- > 0;)
                        for (size_t c = text.Line(l).size() + 1; !up && c-- > 0;)
                            if ((l < from.Line || c + what.size() <= from.Column) && matchesAt(l, c, what, matchCase))
                                up = TTextMatch{{l, c}, {l, c + what.size()}};
                    SCOPED_TRACE(testing::PrintToString(what) + (matchCase ? ", match case, from " : ", from ") +
                                 std::to_string(from.Line) + ":" + std::to_string(from.Column));
                    EXPECT_EQ(FindInText(text, {what, matchCase, false, true}, from), down);
                    EXPECT_EQ(FindInText(text, {what, matchCase, false, false}, from), up);
                }
            }
        }
    }
}

// Where the text repeats what is sought, a search reads each character a few times at most; it must
// still find what comparing at every place of the text, line breaks as CR LF, finds: down the first
// match, up the last, whole within the range, never splitting a surrogate pair, and a whole word from
// edge to edge of one line.
TEST(TextSearch, FindsInRepeatingTextWhatComparingAtEveryPlaceFinds)
{
    const auto repeat = [](std::wstring_view piece, size_t times) {
        std::wstring text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const auto lower = [](wchar_t c) {
        CharLowerBuffW(&c, 1);
        return c;
    };
    const std::wstring texts[] = {
        repeat(L"a", 90) + L"b" + repeat(L"a", 60),
        repeat(L"aA", 40) + L"b" + repeat(L"ab", 30),
        repeat(L"aaaaaab", 20),
        repeat(L"aa aa\n", 20),
        repeat(L"a  a\t a \n", 15),
        repeat(L"a\n", 40) + L"b\n" + repeat(L"a\n", 10),
        repeat(L"\n", 30) + L"a" + repeat(L"\n", 10),
        repeat(L"ab\U0001F600", 30),
    };
    const std::wstring needles[] = {
        repeat(L"a", 6) + L"b",
        repeat(L"a", 3) + L"b" + repeat(L"a", 3),
        repeat(L"a", 12),
        repeat(L"A", 5),
        repeat(L"ab", 6) + L"a",
        repeat(L"ab", 5) + L"b",
        L"aa aa",
        L" aa a",
        L"a\t",
        L"  a",
        repeat(L"a\r\n", 4) + L"b",
        repeat(L"a\r\n", 3),
        L"\na\r\na",
        repeat(L"\r\n", 3),
        L"\r\na\r",
        L"b\U0001F600a",
        std::wstring(1, L'\xDE00') + L"ab",
    };
    for (const std::wstring& source : texts) {
        const TLogText text = TextOf(source);
        const std::wstring all = text.Text({}, text.End());
        const TTextPosition ends[] = {{}, text.InText(text.PositionOf(all.size() / 3)),
                                      text.InText(text.PositionOf(all.size() / 2)), text.End()};
        for (const std::wstring& what : needles) {
            for (const bool matchCase : {false, true}) {
                for (const bool wholeWord : {false, true}) {
                    const auto fold = [&](wchar_t c) { return matchCase ? c : lower(c); };
                    const auto matchAt = [&](size_t offset) -> std::optional<TTextMatch> {
                        for (size_t i = 0; i < what.size(); ++i)
                            if (fold(all[offset + i]) != fold(what[i]))
                                return std::nullopt;
                        const TTextMatch match{text.PositionOf(offset), text.PositionOf(offset + what.size(), true)};
                        if (SplitsSurrogatePair(text.Line(match.From.Line), match.From.Column) ||
                            SplitsSurrogatePair(text.Line(match.To.Line), match.To.Column))
                            return std::nullopt;
                        if (wholeWord && (match.From.Line != match.To.Line || !text.IsWordEdge(match.From) ||
                                          !text.IsWordEdge(match.To)))
                            return std::nullopt;
                        return match;
                    };
                    for (const TTextPosition start : ends) {
                        for (const TTextPosition end : ends) {
                            if (end < start)
                                continue;
                            std::optional<TTextMatch> down;
                            std::optional<TTextMatch> up;
                            for (size_t offset = 0; offset + what.size() <= all.size(); ++offset) {
                                const auto match = matchAt(offset);
                                if (!match || match->From < start || end < match->To)
                                    continue;
                                if (!down)
                                    down = match;
                                up = match;
                            }
                            SCOPED_TRACE(testing::PrintToString(source) + " for " + testing::PrintToString(what) +
                                         (matchCase ? ", match case" : "") + (wholeWord ? ", whole word" : "") +
                                         " from " + std::to_string(text.OffsetOf(start)) + " to " +
                                         std::to_string(text.OffsetOf(end)));
                            EXPECT_EQ(FindInText(text, {what, matchCase, wholeWord, true}, start, end), down);
                            EXPECT_EQ(FindInText(text, {what, matchCase, wholeWord, false}, start, end), up);
                        }
                    }
                }
            }
        }
    }
}

} // namespace
