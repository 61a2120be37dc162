#include "u_TextSearch.h"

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

// A place in the text with its line breaks: columns past a line's characters are its CR, then its LF.
struct TPlace {
    size_t Line = 0;
    size_t Column = 0;
};

// Compares the text with the sought text in place, and finds where a match may start: where the
// first character matches, found four units at a time.
class TMatcher {
public:
    TMatcher(const TLogText& text, const TTextSearch& search)
        : FText(text), FWhat(search.What), FLower(search.MatchCase ? nullptr : LowerCaseTable()),
          FWholeWord(search.WholeWord)
    {
        const wchar_t first = Fold(FWhat.front());
        if (!FLower) {
            FFirsts.push_back(first);
        } else {
            for (size_t c = 0; c < 0x10000; ++c)
                if (FLower[c] == first)
                    FFirsts.push_back(static_cast<wchar_t>(c));
        }
        // Most often the first character has one form, or two that differ in one bit (as a and A):
        // then one test finds either, with that bit set in both.
        const auto one = static_cast<unsigned short>(FFirsts.front());
        const auto other = static_cast<unsigned short>(FFirsts.back());
        const auto differ = static_cast<unsigned short>(one ^ other);
        if (FFirsts.size() <= 2 && (differ & (differ - 1)) == 0) {
            FBitsSet = Ones * differ;
            FSought = Ones * static_cast<unsigned short>(one | differ);
            FOneTest = true;
        }
        // Text with no line break in it lies within one line, where Horspool's shifts skip ahead by
        // up to its length at each look.
        FPlain = FWhat.find_first_of(L"\r\n") == std::wstring_view::npos;
        if (!FPlain)
            return;
        const size_t length = FWhat.size();
        const auto most = static_cast<std::uint16_t>(std::min<size_t>(length, 0xFFFF));
        for (const wchar_t c : FWhat)
            FFolded += Fold(c);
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

    bool StartsWithBreak() const { return FWhat.front() == L'\r' || FWhat.front() == L'\n'; }

    // The first place in a line's characters from from to bound (both included) where a match may
    // start, or npos; going back, the last one at or before from, down to bound.
    size_t Candidate(std::wstring_view line, size_t from, size_t bound, bool forward) const
    {
        if (FPlain)
            return forward ? ShiftedNext(line, from, bound) : ShiftedPrevious(line, from, bound);
        if (forward) {
            for (size_t at = from; at <= bound;) {
                if (bound + 1 - at >= Step && !MayHold(line.data() + at)) {
                    at += Step;
                    continue;
                }
                for (const size_t end = std::min(at + Step, bound + 1); at < end; ++at)
                    if (IsFirst(line[at]))
                        return at;
            }
            return std::wstring_view::npos;
        }
        for (size_t after = from + 1; after > bound;) {
            if (after - bound >= Step && !MayHold(line.data() + after - Step)) {
                after -= Step;
                continue;
            }
            for (const size_t end = after - std::min(Step, after - bound); after > end;)
                if (IsFirst(line[--after]))
                    return after;
        }
        return std::wstring_view::npos;
    }

    // The match that starts at a place, from its start to its end; none where the text differs.
    std::optional<TTextMatch> At(TPlace place) const
    {
        // What lies within the line is compared first: most places differ there.
        std::wstring_view line = FText.Line(place.Line);
        if (place.Column < line.size()) {
            const size_t within = std::min(FWhat.size(), line.size() - place.Column);
            for (size_t i = 1; i < within; ++i)
                if (Fold(line[place.Column + i]) != Fold(FWhat[i]))
                    return std::nullopt;
        }
        const size_t lastLine = FText.LineCount() - 1;
        const TPlace first = place;
        for (const wchar_t sought : FWhat) {
            if (place.Line == lastLine && place.Column >= line.size())
                return std::nullopt;
            const wchar_t c = place.Column < line.size() ? line[place.Column]
                              : place.Column == line.size() ? L'\r'
                                                             : L'\n';
            if (Fold(c) != Fold(sought))
                return std::nullopt;
            if (++place.Column == line.size() + TLogText::LineBreakLength) {
                line = FText.Line(++place.Line);
                place.Column = 0;
            }
        }
        const std::wstring_view firstLine = FText.Line(first.Line);
        // Part of a line break is taken whole: a start in it is its start, an end in it its end.
        const TTextMatch match{{first.Line, std::min(first.Column, firstLine.size())},
                               place.Column > line.size() ? TTextPosition{place.Line + 1, 0}
                                                          : TTextPosition{place.Line, place.Column}};
        if (SplitsSurrogatePair(firstLine, match.From.Column) ||
            SplitsSurrogatePair(FText.Line(match.To.Line), match.To.Column))
            return std::nullopt;
        if (FWholeWord && (match.To.Line != match.From.Line || !FText.IsWordEdge(match.From) ||
                           !FText.IsWordEdge(match.To)))
            return std::nullopt;
        return match;
    }

private:
    wchar_t Fold(wchar_t c) const { return FLower ? FLower[static_cast<unsigned short>(c)] : c; }
    bool IsFirst(wchar_t c) const { return std::find(FFirsts.begin(), FFirsts.end(), c) != FFirsts.end(); }

    // Horspool's search for text within a line, which holds it from every start up to last; going
    // back, from every start down to lower.
    size_t ShiftedNext(std::wstring_view line, size_t from, size_t last) const
    {
        const size_t end = FFolded.size() - 1;
        for (size_t at = from; at <= last;) {
            const wchar_t c = Fold(line[at + end]);
            if (c == FFolded.back() && MatchesFolded(line, at))
                return at;
            at += FShift[static_cast<unsigned short>(c)];
        }
        return std::wstring_view::npos;
    }

    size_t ShiftedPrevious(std::wstring_view line, size_t from, size_t lower) const
    {
        for (size_t at = from;;) {
            const wchar_t c = Fold(line[at]);
            if (c == FFolded.front() && MatchesFolded(line, at))
                return at;
            const size_t shift = FShiftBack[static_cast<unsigned short>(c)];
            if (at < lower + shift)
                return std::wstring_view::npos;
            at -= shift;
        }
    }

    bool MatchesFolded(std::wstring_view line, size_t at) const
    {
        for (size_t i = 0; i < FFolded.size(); ++i)
            if (Fold(line[at + i]) != FFolded[i])
                return false;
        return true;
    }

    // Whether any of four units is one a match may start with.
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
        if (FFirsts.size() > Step)
            return true;
        return std::any_of(FFirsts.begin(), FFirsts.end(),
                           [&holds](wchar_t c) { return holds(0, Ones * static_cast<unsigned short>(c)); });
    }

    const TLogText& FText;
    std::wstring_view FWhat;
    const wchar_t* FLower;
    bool FWholeWord;
    std::vector<wchar_t> FFirsts; // the units that fold to the first sought one
    bool FOneTest = false;
    std::uint64_t FBitsSet = 0;
    std::uint64_t FSought = 0;
    bool FPlain = false;
    std::wstring FFolded;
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
    const size_t length = search.What.size();
    const size_t lastLine = text.LineCount() - 1;
    // The places in a line where a match may start, in the order of the search.
    const auto findInLine = [&](size_t lineIndex) -> std::optional<TTextMatch> {
        const std::wstring_view line = text.Line(lineIndex);
        const size_t lowest = lineIndex == start.Line ? start.Column : 0;
        const auto fits = [&](size_t column) -> std::optional<TTextMatch> {
            auto match = matcher.At({lineIndex, column});
            if (match && start <= match->From && match->To <= end)
                return match;
            return std::nullopt;
        };
        if (matcher.StartsWithBreak()) {
            if (lineIndex == lastLine)
                return std::nullopt;
            const size_t column = line.size() + (search.What.front() == L'\n' ? 1 : 0);
            return fits(column);
        }
        // On the last line searched, a match lies in the line's characters up to the end.
        if (line.empty() || (lineIndex == end.Line && end.Column < length))
            return std::nullopt;
        // Text with no line break in it ends within the line.
        if (matcher.IsPlain() && line.size() < length)
            return std::nullopt;
        const size_t lastStart = matcher.IsPlain() ? line.size() - length : line.size() - 1;
        const size_t highest = lineIndex == end.Line ? std::min(lastStart, end.Column - length) : lastStart;
        if (lowest > highest)
            return std::nullopt;
        if (search.Down) {
            for (size_t at = matcher.Candidate(line, lowest, highest, true); at != std::wstring_view::npos;
                 at = at == highest ? std::wstring_view::npos : matcher.Candidate(line, at + 1, highest, true))
                if (auto match = fits(at))
                    return match;
            return std::nullopt;
        }
        for (size_t at = matcher.Candidate(line, highest, lowest, false); at != std::wstring_view::npos;
             at = at == lowest ? std::wstring_view::npos : matcher.Candidate(line, at - 1, lowest, false))
            if (auto match = fits(at))
                return match;
        return std::nullopt;
    };
    if (search.Down) {
        for (size_t line = start.Line; line <= end.Line; ++line)
            if (auto match = findInLine(line))
                return match;
        return std::nullopt;
    }
    for (size_t line = end.Line + 1; line-- > start.Line;)
        if (auto match = findInLine(line))
            return match;
    return std::nullopt;
}
