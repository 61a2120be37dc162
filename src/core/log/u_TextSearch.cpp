#include "u_TextSearch.h"

#include "u_PrefixAutomaton.h"
#include "u_Utf16.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t None = std::wstring_view::npos;

// Every UTF-16 unit in lower case, as the system maps it: one look-up a character, whatever the text.
const wchar_t* LowerCaseTable()
{
    static const std::unique_ptr<std::array<wchar_t, 0x10000>> table = [] {
        auto lower = std::make_unique<std::array<wchar_t, 0x10000>>();
        for (size_t c = 0; c < lower->size(); ++c)
            (*lower)[c] = static_cast<wchar_t>(c);
        CharLowerBuffW(lower->data(), static_cast<DWORD>(lower->size()));
        return lower;
    }();
    return table->data();
}

constexpr std::uint64_t Ones = 0x0001000100010001u;
constexpr std::uint64_t Highs = 0x8000800080008000u;
constexpr size_t Step = sizeof(std::uint64_t) / sizeof(wchar_t);
// A shift of fewer places than the unit finder looks at in two steps.
constexpr size_t ShortShift = 2 * Step;
// Horspool's steps, beyond one for each short shift's worth of text, after which the automaton reads on.
constexpr size_t SlowSteps = 64;

// The units of a line that fold to one sought unit, found four units at a time.
class TUnitFinder {
public:
    TUnitFinder(wchar_t folded, const wchar_t* lower)
    {
        if (!lower) {
            FUnits.push_back(folded);
        } else {
            for (size_t c = 0; c < 0x10000; ++c)
                if (lower[c] == folded)
                    FUnits.push_back(static_cast<wchar_t>(c));
        }
        PrepareOneTest();
    }

    explicit TUnitFinder(std::wstring_view units) : FUnits(units.begin(), units.end()) { PrepareOneTest(); }

    // The first column from from to last (both included) that holds one, or None.
    size_t Next(std::wstring_view line, size_t from, size_t last) const
    {
        for (size_t at = from; at <= last;) {
            if (last + 1 - at >= Step && !MayHold(line.data() + at)) {
                at += Step;
                continue;
            }
            for (const size_t end = std::min(at + Step, last + 1); at < end; ++at)
                if (Is(line[at]))
                    return at;
        }
        return None;
    }

    // The last column from from down to lowest (both included) that holds one, or None.
    size_t Previous(std::wstring_view line, size_t from, size_t lowest) const
    {
        for (size_t after = from + 1; after > lowest;) {
            if (after - lowest >= Step && !MayHold(line.data() + after - Step)) {
                after -= Step;
                continue;
            }
            for (const size_t end = after - std::min(Step, after - lowest); after > end;)
                if (Is(line[--after]))
                    return after;
        }
        return None;
    }

private:
    // Most often the unit has one form, or two that differ in one bit (as a and A): then one test
    // finds either, with that bit set in both.
    void PrepareOneTest()
    {
        const auto one = static_cast<unsigned short>(FUnits.front());
        const auto other = static_cast<unsigned short>(FUnits.back());
        const auto differ = static_cast<unsigned short>(one ^ other);
        if (FUnits.size() <= 2 && (differ & (differ - 1)) == 0) {
            FBitsSet = Ones * differ;
            FSought = Ones * static_cast<unsigned short>(one | differ);
            FOneTest = true;
        }
    }

    bool Is(wchar_t c) const { return std::find(FUnits.begin(), FUnits.end(), c) != FUnits.end(); }

    // Whether any of four units is one of them.
    bool MayHold(const wchar_t* units) const
    {
        std::uint64_t word = 0;
        std::memcpy(&word, units, sizeof(word));
        const auto holds = [word](std::uint64_t bitsSet, std::uint64_t sought) {
            const std::uint64_t tested = (word | bitsSet) ^ sought;
            return ((tested - Ones) & ~tested & Highs) != 0;
        };
        if (FOneTest)
            return holds(FBitsSet, FSought);
        if (FUnits.size() > Step)
            return true;
        return std::any_of(FUnits.begin(), FUnits.end(),
                           [&holds](wchar_t c) { return holds(0, Ones * static_cast<unsigned short>(c)); });
    }

    std::vector<wchar_t> FUnits;
    bool FOneTest = false;
    std::uint64_t FBitsSet = 0;
    std::uint64_t FSought = 0;
};

// A place in the text with its line breaks: columns past a line's characters are its CR, then its LF.
// A line holds neither, so a CR or an LF of the sought text can only meet a line break.
struct TPlace {
    size_t Line = 0;
    size_t Column = 0;
};

// Finds the sought text in the text in place. Text with no line break in it lies within one line,
// where Horspool's shifts skip ahead by up to its length at each look. Where they stop paying (the
// text repeats what is sought, and each look compares much of it), and for text that crosses lines,
// the text is read once as the sought text's prefix automaton, which skips to the next place where
// a match may start whenever nothing of one is pending. No character then costs more than a few
// looks, however the texts repeat.
class TMatcher {
public:
    TMatcher(const TLogText& text, const TTextSearch& search)
        : FText(text), FLower(search.MatchCase ? nullptr : LowerCaseTable()), FWholeWord(search.WholeWord),
          FFolded(Folded(search.What)), FDown(FFolded, FLower), FUp(std::wstring(FFolded.rbegin(), FFolded.rend()), FLower),
          FFirst(FFolded.front(), FLower), FLast(FFolded.back(), FLower), FBlanks(TLogText::Blanks),
          FStartsBlank(IsBlank(FFolded.front()))
    {
        FLineFeeds = static_cast<size_t>(std::count(FFolded.begin(), FFolded.end(), L'\n'));
        FFirstLineFeed = FFolded.find(L'\n');
        FLastLineFeed = FFolded.rfind(L'\n');
        FPlain = FFolded.find_first_of(L"\r\n") == std::wstring::npos;
        if (!FPlain)
            return;
        const size_t length = FFolded.size();
        const auto most = static_cast<std::uint16_t>(std::min<size_t>(length, 0xFFFF));
        FShift.assign(0x10000, most);
        FShiftBack.assign(0x10000, most);
        for (size_t i = 0; i + 1 < length; ++i)
            FShift[static_cast<unsigned short>(FFolded[i])] =
                static_cast<std::uint16_t>(std::min<size_t>(length - 1 - i, most));
        for (size_t i = length - 1; i > 0; --i)
            FShiftBack[static_cast<unsigned short>(FFolded[i])] = static_cast<std::uint16_t>(std::min<size_t>(i, most));
    }

    // Whether the sought text lies within one line.
    bool IsPlain() const { return FPlain; }
    size_t Length() const { return FFolded.size(); }

    // Hands each match that lies between start and end to found, in the order of the search, until
    // found takes one; gives whether it did. A match is found whole: one whose start or end would
    // split a surrogate pair, or that is no whole word where one is sought, is none.
    template <class TFound>
    bool Down(TTextPosition start, TTextPosition end, TFound&& found) const
    {
        size_t state = TPrefixAutomaton::Start;
        const auto read = [&](wchar_t c, TPlace after) {
            state = FDown.Read(state, c);
            if (!FDown.IsMatch(state))
                return false;
            state = FDown.AfterMatch();
            return Takes(MatchFrom(StartBefore(after)), found);
        };
        for (size_t lineIndex = start.Line;; ++lineIndex) {
            const std::wstring_view line = FText.Line(lineIndex);
            const size_t to = lineIndex == end.Line ? end.Column : line.size();
            for (size_t column = lineIndex == start.Line ? start.Column : 0; column < to; ++column) {
                if (state == TPrefixAutomaton::Start) {
                    column = FFirst.Next(line, column, to - 1);
                    if (column == None)
                        break;
                }
                if (read(line[column], {lineIndex, column + 1}))
                    return true;
            }
            if (lineIndex == end.Line)
                return false;
            if (read(L'\r', {lineIndex, line.size() + 1}) || read(L'\n', {lineIndex + 1, 0}))
                return true;
        }
    }

    template <class TFound>
    bool Up(TTextPosition start, TTextPosition end, TFound&& found) const
    {
        size_t state = TPrefixAutomaton::Start;
        const auto read = [&](wchar_t c, TPlace at) {
            state = FUp.Read(state, c);
            if (!FUp.IsMatch(state))
                return false;
            state = FUp.AfterMatch();
            return Takes(MatchFrom(at), found);
        };
        for (size_t lineIndex = end.Line;; --lineIndex) {
            const std::wstring_view line = FText.Line(lineIndex);
            if (lineIndex < end.Line &&
                (read(L'\n', {lineIndex, line.size() + 1}) || read(L'\r', {lineIndex, line.size()})))
                return true;
            const size_t lowest = lineIndex == start.Line ? start.Column : 0;
            for (size_t after = lineIndex == end.Line ? end.Column : line.size(); after > lowest; --after) {
                if (state == TPrefixAutomaton::Start) {
                    const size_t at = FLast.Previous(line, after - 1, lowest);
                    if (at == None)
                        break;
                    after = at + 1;
                }
                if (read(line[after - 1], {lineIndex, after - 1}))
                    return true;
            }
            if (lineIndex == start.Line)
                return false;
        }
    }

    // The same for text with no line break, within one line, from every start from lowest to
    // highest. Starts are tried where the character under the end matches, with Horspool's shifts
    // (a short one skips on to the next such character), or for a whole word from one word's edge to
    // another. The automaton reads on where the shifts are short on the whole (short sought text, or
    // text that repeats its characters), and where comparing has cost more than about twice the text
    // passed.
    template <class TFound>
    bool DownInLine(size_t lineIndex, size_t lowest, size_t highest, TFound&& found) const
    {
        const std::wstring_view line = FText.Line(lineIndex);
        const size_t length = FFolded.size();
        size_t compared = 0;
        size_t steps = 0;
        for (size_t at = lowest; at <= highest;) {
            if (FWholeWord) {
                at = NextWordStart(line, at, highest);
                if (at == None)
                    return false;
                if (!TLogText::IsWordEdge(line, at + length)) {
                    ++at;
                    continue;
                }
            } else {
                if (++steps > (at - lowest) / ShortShift + SlowSteps)
                    return Down({lineIndex, at}, {lineIndex, highest + length}, found);
                const wchar_t c = Fold(line[at + length - 1]);
                if (c != FFolded.back()) {
                    const size_t shift = FShift[static_cast<unsigned short>(c)];
                    at += shift;
                    if (shift < ShortShift && at <= highest) {
                        const size_t end = FLast.Next(line, at + length - 1, highest + length - 1);
                        at = end == None ? None : end - (length - 1);
                    }
                    continue;
                }
            }
            const size_t next = FWholeWord ? at + 1 : at + FShift[static_cast<unsigned short>(FFolded.back())];
            if (compared > 2 * (at - lowest + length))
                return Down({lineIndex, at}, {lineIndex, highest + length}, found);
            const size_t differs = Compared(line, at);
            compared += differs == 0 ? length : differs;
            if (differs == 0 && Takes(MatchFrom({lineIndex, at}), found))
                return true;
            at = next;
        }
        return false;
    }

    template <class TFound>
    bool UpInLine(size_t lineIndex, size_t lowest, size_t highest, TFound&& found) const
    {
        const std::wstring_view line = FText.Line(lineIndex);
        const size_t length = FFolded.size();
        size_t compared = 0;
        size_t steps = 0;
        for (size_t at = highest;;) {
            size_t shift = 1;
            bool candidate = true;
            if (FWholeWord) {
                at = PreviousWordStart(line, at, lowest);
                if (at == None)
                    return false;
                candidate = TLogText::IsWordEdge(line, at + length);
            } else {
                if (++steps > (highest - at) / ShortShift + SlowSteps)
                    return Up({lineIndex, lowest}, {lineIndex, at + length}, found);
                const wchar_t c = Fold(line[at]);
                shift = FShiftBack[static_cast<unsigned short>(c)];
                candidate = c == FFolded.front();
            }
            if (candidate) {
                if (compared > 2 * (highest - at + length))
                    return Up({lineIndex, lowest}, {lineIndex, at + length}, found);
                const size_t differs = Compared(line, at);
                compared += differs == 0 ? length : differs;
                if (differs == 0 && Takes(MatchFrom({lineIndex, at}), found))
                    return true;
            }
            if (at < lowest + shift)
                return false;
            at -= shift;
            if (!FWholeWord && !candidate && shift < ShortShift) {
                at = FFirst.Previous(line, at, lowest);
                if (at == None)
                    return false;
            }
        }
    }

private:
    std::wstring Folded(std::wstring_view what) const
    {
        std::wstring folded;
        folded.reserve(what.size());
        for (const wchar_t c : what)
            folded += Fold(c);
        return folded;
    }

    wchar_t Fold(wchar_t c) const { return FLower ? FLower[static_cast<unsigned short>(c)] : c; }

    // The first place from at to highest where a word's edge lies before a character like the sought
    // text's first (blank or not), or None; the last one down to lowest. Only the blanks are looked
    // for, four units at a time.
    size_t NextWordStart(std::wstring_view line, size_t at, size_t highest) const
    {
        if (FStartsBlank) {
            for (size_t blank = at; (blank = FBlanks.Next(line, blank, highest)) != None; ++blank)
                if (TLogText::IsWordEdge(line, blank))
                    return blank;
            return None;
        }
        if (at == 0 && !IsBlank(line[0]))
            return 0;
        for (size_t blank = std::max<size_t>(at, 1) - 1; blank < highest &&
                                                         (blank = FBlanks.Next(line, blank, highest - 1)) != None;
             ++blank)
            if (!IsBlank(line[blank + 1]))
                return blank + 1;
        return None;
    }

    size_t PreviousWordStart(std::wstring_view line, size_t at, size_t lowest) const
    {
        if (FStartsBlank) {
            for (size_t blank = at; (blank = FBlanks.Previous(line, blank, lowest)) != None; --blank) {
                if (TLogText::IsWordEdge(line, blank))
                    return blank;
                if (blank == lowest)
                    break;
            }
            return None;
        }
        for (size_t after = at; after >= std::max<size_t>(lowest, 1);) {
            const size_t blank = FBlanks.Previous(line, after - 1, std::max<size_t>(lowest, 1) - 1);
            if (blank == None)
                break;
            if (!IsBlank(line[blank + 1]))
                return blank + 1;
            after = blank;
        }
        return lowest == 0 && !IsBlank(line[0]) ? 0 : None;
    }

    static bool IsBlank(wchar_t c) { return TLogText::Blanks.find(c) != std::wstring_view::npos; }

    // The characters compared at a start up to the first that differs; none where all match.
    size_t Compared(std::wstring_view line, size_t at) const
    {
        for (size_t i = 0; i < FFolded.size(); ++i)
            if (Fold(line[at + i]) != FFolded[i])
                return i + 1;
        return 0;
    }

    // Where a match starts that ends at a place: the sought text's line feeds tell its line, and
    // what comes before the first of them how far before that line's end it starts.
    TPlace StartBefore(TPlace after) const
    {
        if (FLineFeeds == 0)
            return {after.Line, after.Column - FFolded.size()};
        const size_t line = after.Line - FLineFeeds;
        return {line, FText.Line(line).size() + TLogText::LineBreakLength - 1 - FFirstLineFeed};
    }

    // The match that starts at a place. Part of a line break is taken whole: a start in it is its
    // start, an end in it its end.
    TTextMatch MatchFrom(TPlace start) const
    {
        const TPlace after = FLineFeeds == 0 ? TPlace{start.Line, start.Column + FFolded.size()}
                                             : TPlace{start.Line + FLineFeeds, FFolded.size() - 1 - FLastLineFeed};
        return {{start.Line, std::min(start.Column, FText.Line(start.Line).size())},
                after.Column > FText.Line(after.Line).size() ? TTextPosition{after.Line + 1, 0}
                                                             : TTextPosition{after.Line, after.Column}};
    }

    template <class TFound>
    bool Takes(const TTextMatch& match, TFound&& found) const
    {
        if (SplitsSurrogatePair(FText.Line(match.From.Line), match.From.Column) ||
            SplitsSurrogatePair(FText.Line(match.To.Line), match.To.Column))
            return false;
        if (FWholeWord && (match.To.Line != match.From.Line || !FText.IsWordEdge(match.From) ||
                           !FText.IsWordEdge(match.To)))
            return false;
        return found(match);
    }

    const TLogText& FText;
    const wchar_t* FLower;
    bool FWholeWord;
    std::wstring FFolded;
    TPrefixAutomaton FDown;
    TPrefixAutomaton FUp; // of the sought text read backwards
    TUnitFinder FFirst;   // where a match may start, going down
    TUnitFinder FLast;    // where one may end, going up
    TUnitFinder FBlanks;
    bool FStartsBlank = false;
    size_t FLineFeeds = 0;
    size_t FFirstLineFeed = 0;
    size_t FLastLineFeed = 0;
    bool FPlain = false;
    std::vector<std::uint16_t> FShift;     // how far a start moves on past a character under the end
    std::vector<std::uint16_t> FShiftBack; // how far it moves back past one under the start
};

} // namespace

std::optional<TTextMatch> FindInText(const TLogText& text, const TTextSearch& search, TTextPosition from)
{
    const TTextPosition at = text.InText(from);
    return search.Down ? FindInText(text, search, at, text.End()) : FindInText(text, search, {}, at);
}

std::optional<TTextMatch> FindInText(const TLogText& text, const TTextSearch& search, TTextPosition start,
                                     TTextPosition end)
{
    if (search.What.empty() || end < start)
        return std::nullopt;
    const TMatcher matcher(text, search);
    std::optional<TTextMatch> result;
    const auto found = [&](const TTextMatch& match) {
        if (match.From < start || end < match.To)
            return false;
        result = match;
        return true;
    };
    if (!matcher.IsPlain()) {
        if (search.Down)
            matcher.Down(start, end, found);
        else
            matcher.Up(start, end, found);
        return result;
    }
    // Text with no line break in it ends within the line, and on the last line searched before the end.
    const size_t length = matcher.Length();
    const auto searchLine = [&](size_t lineIndex) {
        const size_t size = text.Line(lineIndex).size();
        const size_t lowest = lineIndex == start.Line ? start.Column : 0;
        const size_t after = lineIndex == end.Line ? end.Column : size;
        if (after < length || lowest > after - length)
            return false;
        return search.Down ? matcher.DownInLine(lineIndex, lowest, after - length, found)
                           : matcher.UpInLine(lineIndex, lowest, after - length, found);
    };
    if (search.Down) {
        for (size_t line = start.Line; line <= end.Line; ++line)
            if (searchLine(line))
                break;
    } else {
        for (size_t line = end.Line + 1; line-- > start.Line;)
            if (searchLine(line))
                break;
    }
    return result;
}
