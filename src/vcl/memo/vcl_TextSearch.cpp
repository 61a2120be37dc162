#include "vcl_TextSearch.h"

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

// The log's words are runs of characters other than spaces and tabs: a word's edge lies where a
// blank meets a character that is none, and at each end of a line.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool IsWordEdge(std::wstring_view line, size_t column)
{
    return column == 0 || column == line.size() || IsBlank(line[column - 1]) != IsBlank(line[column]);
}

// Compares the characters of a line with the sought text, both in place.
class TMatcher {
public:
    explicit TMatcher(const TTextSearch& search)
        : FWhat(search.What), FLower(search.MatchCase ? nullptr : LowerCaseTable()),
          FFirst(Fold(search.What.front())), FWholeWord(search.WholeWord)
    {
    }

    // The first match in line starting in [from, last start], or npos.
    size_t Next(std::wstring_view line, size_t from) const
    {
        for (size_t at = Candidate(line, from, true); at != std::wstring_view::npos;
             at = Candidate(line, at + 1, true))
            if (Fits(line, at))
                return at;
        return std::wstring_view::npos;
    }

    // The last match in line ending at or before end, or npos.
    size_t Previous(std::wstring_view line, size_t end) const
    {
        if (end < FWhat.size())
            return std::wstring_view::npos;
        for (size_t at = Candidate(line, end - FWhat.size(), false); at != std::wstring_view::npos;
             at = at == 0 ? std::wstring_view::npos : Candidate(line, at - 1, false))
            if (Fits(line, at))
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

    bool Fits(std::wstring_view line, size_t at) const
    {
        for (size_t i = 1; i < FWhat.size(); ++i)
            if (Fold(line[at + i]) != Fold(FWhat[i]))
                return false;
        return !FWholeWord || (IsWordEdge(line, at) && IsWordEdge(line, at + FWhat.size()));
    }

    std::wstring_view FWhat;
    const wchar_t* FLower;
    wchar_t FFirst;
    bool FWholeWord;
};

} // namespace

std::optional<TTextMatch> FindInLines(const ITextLines& lines, const TTextSearch& search, TTextPosition from)
{
    const size_t count = lines.LineCount();
    if (search.What.empty() || count == 0)
        return std::nullopt;
    const TMatcher matcher(search);
    const auto match = [&search](size_t line, size_t column) {
        return TTextMatch{{line, column}, {line, column + search.What.size()}};
    };
    if (search.Down) {
        for (size_t line = from.Line; line < count; ++line) {
            const std::wstring_view text = lines.LineText(line);
            const size_t start = line == from.Line ? from.Column : 0;
            if (start > text.size())
                continue;
            if (const size_t at = matcher.Next(text, start); at != std::wstring_view::npos)
                return match(line, at);
        }
        return std::nullopt;
    }
    for (size_t line = std::min(from.Line, count - 1) + 1; line-- > 0;) {
        const std::wstring_view text = lines.LineText(line);
        const size_t end = line == from.Line ? std::min(from.Column, text.size()) : text.size();
        if (const size_t at = matcher.Previous(text, end); at != std::wstring_view::npos)
            return match(line, at);
    }
    return std::nullopt;
}
