#include "u_MemoText.h"

#include "u_LineBreaks.h"

#include <algorithm>
#include <climits>

namespace {

// Not stored in the text: Copy writes it between lines.
constexpr wchar_t LineBreak[] = L"\r\n";

} // namespace

std::wstring_view TMemoText::Line(size_t index) const noexcept
{
    const size_t end = index + 1 < FLineStarts.size() ? FLineStarts[index + 1] : FText.Size();
    return FText.View().substr(FLineStarts[index], end - FLineStarts[index]);
}

TMemoText::TPosition TMemoText::InText(TPosition position) const noexcept
{
    const size_t line = std::min(position.Line, FLineStarts.size() - 1);
    return {line, std::min(position.Column, Line(line).size())};
}

size_t TMemoText::OffsetOf(TPosition position) const noexcept
{
    return FLineStarts[position.Line] + LineBreakLength * position.Line + position.Column;
}

TMemoText::TPosition TMemoText::PositionOf(size_t offset, bool roundUp) const noexcept
{
    // The last line that starts at or before the offset.
    const auto lineStart = [this](size_t line) { return FLineStarts[line] + LineBreakLength * line; };
    size_t low = 0;
    size_t high = FLineStarts.size() - 1;
    while (low < high) {
        // Rounded up, so that low = middle makes progress: with low 0 and high 1, rounding down
        // would give 0 again and the loop would not end.
        const size_t middle = low + (high - low + 1) / 2;
        if (lineStart(middle) <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    const size_t column = offset - lineStart(low);
    const size_t length = Line(low).size();
    if (column <= length)
        return {low, column};
    // The offset is past the line's text. After the last line that means the end of the text;
    // elsewhere it falls between CR and LF, as offset 3 does in "ab", "cd", and goes to {1, 0} or
    // back to {0, 2}.
    if (low + 1 == FLineStarts.size())
        return End();
    return roundUp ? TPosition{low + 1, 0} : TPosition{low, length};
}

std::wstring TMemoText::Text(TPosition from, TPosition to, size_t maxLength) const
{
    std::wstring text;
    if (to <= from)
        return text;
    text.reserve(std::min(maxLength, OffsetOf(to) - OffsetOf(from)));
    for (TPosition at = from;; at = {at.Line + 1, 0}) {
        const std::wstring_view line = Line(at.Line);
        const size_t room = maxLength - text.size();
        const size_t count = (at.Line == to.Line ? to.Column : line.size()) - at.Column;
        text += line.substr(at.Column, std::min(count, room));
        if (at.Line == to.Line || count >= room || room - count < LineBreakLength)
            return text;
        text += LineBreak;
    }
}

size_t TMemoText::Copy(wchar_t* buffer, size_t room) const
{
    // Only what fits is copied: a short request costs little however long the text is. As in an edit
    // box, a buffer too short for the text takes what fits of it, a CR without its LF included.
    size_t copied = 0;
    for (size_t i = 0; i < FLineStarts.size() && copied < room; ++i) {
        if (i > 0) {
            const size_t breakLength = std::min(LineBreakLength, room - copied);
            std::copy_n(LineBreak, breakLength, buffer + copied);
            copied += breakLength;
        }
        // When the break used up the room, this piece is empty: "ab", "cd" with room for 3 gives
        // "ab" and a CR. No terminating null is written.
        const std::wstring_view piece = Line(i).substr(0, room - copied);
        std::copy(piece.begin(), piece.end(), buffer + copied);
        copied += piece.size();
    }
    return copied;
}

// A line's start and its end count too, whatever stands there, so a move by words stops at both.
bool TMemoText::IsWordStart(TPosition position) const noexcept
{
    const std::wstring_view line = Line(position.Line);
    return position.Column == 0 || position.Column >= line.size() ||
           (!IsBlank(line[position.Column]) && IsBlank(line[position.Column - 1]));
}

// Ends of words count here as well as starts: "ab cd" has edges at 0, 2, 3 and 5, but word starts
// at 0, 3 and 5 only.
bool TMemoText::IsWordEdge(TPosition position) const noexcept
{
    const std::wstring_view line = Line(position.Line);
    const size_t column = position.Column;
    return column == 0 || column >= line.size() || IsBlank(line[column - 1]) != IsBlank(line[column]);
}

bool TMemoText::IsUnitStart(TPosition position, TTextUnit unit) const noexcept
{
    if (unit == TTextUnit::Document)
        return position == TPosition{};
    if (position == End())
        return position.Column == 0;
    switch (unit) {
    case TTextUnit::Character:
        return true;
    case TTextUnit::Word:
        return IsWordStart(position);
    case TTextUnit::Line:
    case TTextUnit::Document:
        break;
    }
    return position.Column == 0;
}

std::optional<TMemoText::TPosition> TMemoText::Next(TPosition position, TTextUnit unit) const noexcept
{
    const TPosition end = End();
    if (position >= end)
        return std::nullopt;
    switch (unit) {
    case TTextUnit::Document:
        return end;
    case TTextUnit::Line:
        return position.Line == end.Line ? end : TPosition{position.Line + 1, 0};
    case TTextUnit::Character:
    case TTextUnit::Word:
        break;
    }
    // Passing from a line's end to the next line is a step of its own. By words, "ab cd" is left
    // through columns 3 and 5, then the next line's start.
    do {
        if (position.Column < Line(position.Line).size())
            ++position.Column;
        else
            position = {position.Line + 1, 0};
    } while (position != end && !IsUnitStart(position, unit));
    return position;
}

std::optional<TMemoText::TPosition> TMemoText::Previous(TPosition position, TTextUnit unit) const noexcept
{
    if (position == TPosition{})
        return std::nullopt;
    switch (unit) {
    case TTextUnit::Document:
        return TPosition{};
    case TTextUnit::Line:
        // From inside a line this is its own start, from column 0 the start of the line above.
        // That line exists, since the text's first position has returned already.
        return TPosition{position.Column > 0 ? position.Line : position.Line - 1, 0};
    case TTextUnit::Character:
    case TTextUnit::Word:
        break;
    }
    do {
        if (position.Column > 0)
            --position.Column;
        else
            position = {position.Line - 1, Line(position.Line - 1).size()};
    } while (position != TPosition{} && !IsUnitStart(position, unit));
    return position;
}

std::pair<TMemoText::TPosition, TMemoText::TPosition> TMemoText::UnitAround(TPosition position,
                                                                             TTextUnit unit) const noexcept
{
    if (unit == TTextUnit::Document)
        return {TPosition{}, End()};
    // A position inside a unit goes back to its start, and the end of a text goes back to its last
    // unit. On an empty last line no unit follows, so both ends of the range are the same.
    const TPosition start = IsUnitStart(position, unit) ? position : Previous(position, unit).value_or(position);
    return {start, Next(start, unit).value_or(start)};
}

int TMemoText::Move(TPosition& position, TTextUnit unit, int count, bool wholeUnits) const noexcept
{
    const TPosition end = End();
    const bool endStartsUnit = IsUnitStart(end, unit);
    const auto weight = [&](TPosition from, TPosition to) {
        return unit == TTextUnit::Character ? static_cast<long long>(OffsetOf(to) - OffsetOf(from)) : 1LL;
    };
    // A line break taken whole may carry a move one character past the count.
    long long moved = 0;
    while (moved < count) {
        const std::optional<TPosition> next = Next(position, unit);
        if (!next || (wholeUnits && *next == end && !endStartsUnit))
            break;
        moved += weight(position, *next);
        position = *next;
    }
    while (count < 0 && moved > count) {
        const std::optional<TPosition> previous = Previous(position, unit);
        if (!previous)
            break;
        moved -= weight(*previous, position);
        position = *previous;
    }
    return static_cast<int>(std::clamp<long long>(moved, INT_MIN, INT_MAX));
}

std::pair<TMemoText::TPosition, TMemoText::TPosition> TMemoText::WordAt(TPosition position) const noexcept
{
    const std::wstring_view line = Line(position.Line);
    if (line.empty())
        return {position, position};
    // At the line's end, the character before it decides.
    const size_t under = std::min(position.Column, line.size() - 1);
    // A run of blanks is taken like a word: column 2 of "ab  cd" gives columns 2 to 4.
    const bool blank = IsBlank(line[under]);
    size_t first = under;
    size_t last = under + 1;
    while (first > 0 && IsBlank(line[first - 1]) == blank)
        --first;
    while (last < line.size() && IsBlank(line[last]) == blank)
        ++last;
    return {{position.Line, first}, {position.Line, last}};
}

// Lifts the refusal as well, so output is taken again even in the middle of a run; a CR still
// waiting is forgotten with its line.
void TMemoText::Clear() noexcept
{
    FText.Clear();
    FLineStarts.Clear();
    FPendingCr = false;
    FFull = false;
    FDropped = 0;
}

// Returns where the text changed from: the old end, or column 0 of its line if that line was
// overwritten or dropped. A caller has to treat what follows that position as new.
TMemoText::TPosition TMemoText::Append(std::wstring_view text, TOutputKind kind)
{
    TPosition from = End();
    const bool own = kind == TOutputKind::OwnLine;
    if (!own && FFull) {
        FDropped += text.size();
        return from;
    }
    FText.Reserve(std::min(FLimit, DefaultLimit));
    // The program's output stops OwnLineRoom short of the limit, which leaves the runner's own
    // lines a place after it. The inner min keeps the subtraction from wrapping under a small
    // limit; room is then 0.
    const size_t room = own ? FLimit : FLimit - std::min(FLimit, OwnLineRoom);
    size_t length = Length();
    if (own && (FPendingCr || FText.Size() > FLineStarts.back())) {
        // A line of the program's that was begun ends before the runner's own.
        FPendingCr = false;
        if (length + LineBreakLength > room) {
            Refuse(text.size(), from);
            return from;
        }
        FLineStarts.push_back(FText.Size());
        length += LineBreakLength;
    }
    // One pass: each stretch between line breaks and CRs is measured against the room as it is taken.
    for (size_t i = 0; i < text.size();) {
        const size_t end = NextLineBreak(text, i);
        if (end > i) {
            // Text after a CR replaces the line, as on a console: "10%", CR, "20%" leaves "20%".
            // Its length comes off before the line is dropped, while it can still be measured.
            if (std::exchange(FPendingCr, false)) {
                length -= FText.Size() - FLineStarts.back();
                DropLastLine(from);
            }
            // A stretch that doesn't fit is refused whole, not cut.
            if (length + (end - i) > room) {
                Refuse(text.size() - i, from);
                return from;
            }
            FText.Append(text.substr(i, end - i));
            length += end - i;
        }
        if (end == text.size())
            break;
        if (text[end] == L'\r') {
            // Only noted, since what follows decides, perhaps in the next call: a line feed ends
            // the line and keeps its text, other text overwrites it.
            FPendingCr = true;
        } else {
            FPendingCr = false;
            if (length + LineBreakLength > room) {
                Refuse(text.size() - end, from);
                return from;
            }
            FLineStarts.push_back(FText.Size());
            length += LineBreakLength;
        }
        i = end + 1;
    }
    return from;
}

// Empties the last line but keeps its entry in the table. If from was on that line, its column
// would now lie past the text, so it goes to 0.
void TMemoText::DropLastLine(TPosition& from) noexcept
{
    FText.Truncate(FLineStarts.back());
    if (from.Line + 1 == FLineStarts.size())
        from.Column = 0;
}

void TMemoText::Refuse(size_t dropped, TPosition& from) noexcept
{
    // The part of the line already taken is lost too, so it is counted before DropLastLine cuts it
    // off. The log then ends after a complete line.
    FDropped += dropped + FText.Size() - FLineStarts.back();
    DropLastLine(from);
    FPendingCr = false;
    // From here on Append only counts the program's output, until Clear; the runner's own lines
    // are still tried.
    FFull = true;
}
