#include "u_TextSearch.h"

#include <windows.h>

#include <array>
#include <memory>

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

// Compares the characters of a line with the sought text, both in place.
class TMatcher {
public:
    TMatcher(const TMemoText& text, const TTextSearch& search)
        : FText(text), FWhat(search.What), FLower(search.MatchCase ? nullptr : LowerCaseTable()),
          FFirst(Fold(search.What.front())), FWholeWord(search.WholeWord)
    {
    }

    // The first match in a line starting at or after from, or npos.
    size_t Next(size_t lineIndex, size_t from) const
    {
        const std::wstring_view line = FText.Line(lineIndex);
        for (size_t at = Candidate(line, from, true); at != std::wstring_view::npos;
             at = Candidate(line, at + 1, true))
            if (Fits(lineIndex, line, at))
                return at;
        return std::wstring_view::npos;
    }

    // The last match in a line ending at or before end, or npos.
    size_t Previous(size_t lineIndex, size_t end) const
    {
        const std::wstring_view line = FText.Line(lineIndex);
        if (end < FWhat.size())
            return std::wstring_view::npos;
        for (size_t at = Candidate(line, end - FWhat.size(), false); at != std::wstring_view::npos;
             at = at == 0 ? std::wstring_view::npos : Candidate(line, at - 1, false))
            if (Fits(lineIndex, line, at))
                return at;
        return std::wstring_view::npos;
    }

private:
    wchar_t Fold(wchar_t c) const { return FLower ? FLower[static_cast<unsigned short>(c)] : c; }

    // The next place, going forward from or back from start, where the whole text would fit and
    // the first character matches.
    size_t Candidate(std::wstring_view line, size_t start, bool forward) const
    {
        if (line.size() < FWhat.size())
            return std::wstring_view::npos;
        const size_t lastStart = line.size() - FWhat.size();
        if (forward) {
            if (!FLower)
                return line.substr(0, lastStart + 1).find(FFirst, start);
            for (size_t at = start; at <= lastStart; ++at)
                if (Fold(line[at]) == FFirst)
                    return at;
            return std::wstring_view::npos;
        }
        for (size_t at = std::min(start, lastStart) + 1; at-- > 0;)
            if (Fold(line[at]) == FFirst)
                return at;
        return std::wstring_view::npos;
    }

    bool Fits(size_t lineIndex, std::wstring_view line, size_t at) const
    {
        for (size_t i = 1; i < FWhat.size(); ++i)
            if (Fold(line[at + i]) != Fold(FWhat[i]))
                return false;
        return !FWholeWord ||
               (FText.IsWordEdge({lineIndex, at}) && FText.IsWordEdge({lineIndex, at + FWhat.size()}));
    }

    const TMemoText& FText;
    std::wstring_view FWhat;
    const wchar_t* FLower;
    wchar_t FFirst;
    bool FWholeWord;
};

} // namespace

std::optional<TTextMatch> FindInText(const TMemoText& text, const TTextSearch& search, TTextPosition from)
{
    if (search.What.empty())
        return std::nullopt;
    const TMatcher matcher(text, search);
    const auto match = [&search](size_t line, size_t column) {
        return TTextMatch{{line, column}, {line, column + search.What.size()}};
    };
    const size_t count = text.LineCount();
    if (search.Down) {
        for (size_t line = from.Line; line < count; ++line) {
            const size_t start = line == from.Line ? from.Column : 0;
            if (start > text.Line(line).size())
                continue;
            if (const size_t at = matcher.Next(line, start); at != std::wstring_view::npos)
                return match(line, at);
        }
        return std::nullopt;
    }
    for (size_t line = std::min(from.Line, count - 1) + 1; line-- > 0;) {
        const size_t end = line == from.Line ? std::min(from.Column, text.Line(line).size()) : text.Line(line).size();
        if (const size_t at = matcher.Previous(line, end); at != std::wstring_view::npos)
            return match(line, at);
    }
    return std::nullopt;
}
