#include "u_LogText.h"

#include "u_Utf16.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr wchar_t LineBreak[] = L"\r\n";

// Where the next character that acts on a line lies (CR, LF, BS or ESC), or the text's size. All of them
// lie below 0x1C, so they are looked for four characters at a time, as line breaks are.
size_t NextLineControl(std::wstring_view text, size_t from) noexcept
{
    constexpr size_t Step = sizeof(std::uint64_t) / sizeof(wchar_t);
    constexpr std::uint64_t Ones = 0x0001000100010001u;
    constexpr std::uint64_t Highs = 0x8000800080008000u;
    size_t at = from;
    while (at < text.size()) {
        if (text.size() - at >= Step) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, sizeof(word));
            if (((word - Ones * 0x1C) & ~word & Highs) == 0) {
                at += Step;
                continue;
            }
        }
        for (const size_t end = std::min(at + Step, text.size()); at < end; ++at) {
            const wchar_t c = text[at];
            if (c == L'\r' || c == L'\n' || c == L'\b' || c == L'\x1b')
                return at;
        }
    }
    return at;
}

bool IsBlank(wchar_t c) noexcept
{
    return c == TLogText::Blanks[0] || c == TLogText::Blanks[1];
}

// Whether a unit starts at a column inside a line (neither at its start nor at its end).
bool StartsInLine(std::wstring_view line, size_t column, TTextUnit unit) noexcept
{
    if (unit == TTextUnit::Character)
        return !SplitsSurrogatePair(line, column);
    return !IsBlank(line[column]) && IsBlank(line[column - 1]);
}

// The units of a kind, character or word, that start in a line after from and before to.
size_t StartsWithin(std::wstring_view line, size_t from, size_t to, TTextUnit unit) noexcept
{
    if (to <= from + 1)
        return 0;
    if (unit == TTextUnit::Character)
        return to - from - 1 - SurrogatePairs(std::wstring_view(line.data() + from, to - from));
    size_t starts = 0;
    for (size_t column = from + 1; column < to; ++column)
        starts += StartsInLine(line, column, unit) ? 1 : 0;
    return starts;
}

// The next start of a character or a word in a line after column, or the line's end; the one before.
size_t NextInLine(std::wstring_view line, size_t column, TTextUnit unit) noexcept
{
    do
        ++column;
    while (column < line.size() && !StartsInLine(line, column, unit));
    return column;
}

size_t PreviousInLine(std::wstring_view line, size_t column, TTextUnit unit) noexcept
{
    do
        --column;
    while (column > 0 && !StartsInLine(line, column, unit));
    return column;
}

} // namespace

std::wstring_view TLogText::Line(size_t index) const noexcept
{
    const size_t end = index + 1 < FLineStarts.size() ? FLineStarts[index + 1] : FText.Size();
    // Not substr, which may throw: a line's bounds lie in the text.
    return {FText.View().data() + FLineStarts[index], end - FLineStarts[index]};
}

TLogText::TPosition TLogText::InText(TPosition position) const noexcept
{
    const size_t line = std::min(position.Line, FLineStarts.size() - 1);
    const std::wstring_view text = Line(line);
    const size_t column = std::min(position.Column, text.size());
    // No position lies inside a character: one between the halves of a pair is at its start.
    return {line, SplitsSurrogatePair(text, column) ? column - 1 : column};
}

size_t TLogText::OffsetOf(TPosition position) const noexcept
{
    return FLineStarts[position.Line] + LineBreakLength * position.Line + position.Column;
}

TLogText::TPosition TLogText::PositionOf(size_t offset, bool roundUp) const noexcept
{
    // The last line that starts at or before the offset.
    const auto lineStart = [this](size_t line) { return FLineStarts[line] + LineBreakLength * line; };
    size_t low = 0;
    size_t high = FLineStarts.size() - 1;
    while (low < high) {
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
    if (low + 1 == FLineStarts.size())
        return End();
    return roundUp ? TPosition{low + 1, 0} : TPosition{low, length};
}

std::wstring TLogText::Text(TPosition from, TPosition to, size_t maxLength) const
{
    std::wstring text;
    if (to <= from)
        return text;
    text.reserve(std::min(maxLength, OffsetOf(to) - OffsetOf(from)));
    Pieces(from, to, maxLength, [&text](std::wstring_view piece) { text += piece; });
    return text;
}

size_t TLogText::Copy(wchar_t* buffer, size_t room) const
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
        const std::wstring_view piece = Line(i).substr(0, room - copied);
        std::copy(piece.begin(), piece.end(), buffer + copied);
        copied += piece.size();
    }
    return copied;
}

bool TLogText::IsWordStart(TPosition position) const noexcept
{
    const std::wstring_view line = Line(position.Line);
    return position.Column == 0 || position.Column >= line.size() ||
           (!IsBlank(line[position.Column]) && IsBlank(line[position.Column - 1]));
}

bool TLogText::IsWordEdge(TPosition position) const noexcept
{
    return IsWordEdge(Line(position.Line), position.Column);
}

bool TLogText::IsWordEdge(std::wstring_view line, size_t column) noexcept
{
    return column == 0 || column >= line.size() || IsBlank(line[column - 1]) != IsBlank(line[column]);
}

bool TLogText::IsUnitStart(TPosition position, TTextUnit unit) const noexcept
{
    if (unit == TTextUnit::Document)
        return position == TPosition{};
    if (position == End())
        return position.Column == 0;
    switch (unit) {
    case TTextUnit::Character:
        return !SplitsSurrogatePair(Line(position.Line), position.Column);
    case TTextUnit::Word:
        return IsWordStart(position);
    case TTextUnit::Line:
    case TTextUnit::Document:
        break;
    }
    return position.Column == 0;
}

std::optional<TLogText::TPosition> TLogText::Next(TPosition position, TTextUnit unit) const noexcept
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
    do {
        if (position.Column < Line(position.Line).size())
            ++position.Column;
        else
            position = {position.Line + 1, 0};
    } while (position != end && !IsUnitStart(position, unit));
    return position;
}

std::optional<TLogText::TPosition> TLogText::Previous(TPosition position, TTextUnit unit) const noexcept
{
    if (position == TPosition{})
        return std::nullopt;
    switch (unit) {
    case TTextUnit::Document:
        return TPosition{};
    case TTextUnit::Line:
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

std::pair<TLogText::TPosition, TLogText::TPosition> TLogText::UnitAround(TPosition position,
                                                                             TTextUnit unit) const noexcept
{
    if (unit == TTextUnit::Document)
        return {TPosition{}, End()};
    const TPosition start = IsUnitStart(position, unit) ? position : Previous(position, unit).value_or(position);
    return {start, Next(start, unit).value_or(start)};
}

int TLogText::Move(TPosition& position, TTextUnit unit, int count, bool wholeUnits) const noexcept
{
    if (count == 0)
        return 0;
    if (unit == TTextUnit::Line)
        return MoveByLines(position, count, wholeUnits);
    if (unit == TTextUnit::Document) {
        const TPosition to = count > 0 ? End() : TPosition{};
        if (position == to || (count > 0 && wholeUnits && !IsUnitStart(to, unit)))
            return 0;
        position = to;
        return count > 0 ? 1 : -1;
    }
    // Characters and words go a line at a time where the count reaches past the line's end, and
    // unit by unit only in the line where the move ends.
    const size_t lastLine = FLineStarts.size() - 1;
    long long moved = 0;
    while (moved < count) {
        const std::wstring_view line = Line(position.Line);
        const bool last = position.Line == lastLine;
        if (position.Column >= line.size()) {
            if (last || (wholeUnits && position.Line + 1 == lastLine && Line(lastLine).empty()))
                break;
            position = {position.Line + 1, 0};
            ++moved;
            continue;
        }
        // The end of a last line with text starts no unit: moved by whole units, a position stops short of it.
        const bool mayReachEnd = !last || !wholeUnits;
        if (static_cast<size_t>(count - moved) > line.size() - position.Column) {
            const size_t starts = StartsWithin(line, position.Column, line.size(), unit);
            if (mayReachEnd) {
                moved += static_cast<long long>(starts) + 1;
                position.Column = line.size();
            } else {
                moved += static_cast<long long>(starts);
                if (starts > 0)
                    position.Column = PreviousInLine(line, line.size(), unit);
                break;
            }
            continue;
        }
        const size_t next = NextInLine(line, position.Column, unit);
        if (next == line.size() && !mayReachEnd)
            break;
        position.Column = next;
        ++moved;
    }
    while (moved > count) {
        if (position.Column == 0) {
            if (position.Line == 0)
                break;
            --position.Line;
            position.Column = Line(position.Line).size();
            --moved;
            continue;
        }
        const std::wstring_view line = Line(position.Line);
        if (static_cast<size_t>(moved - count) > position.Column) {
            moved -= static_cast<long long>(StartsWithin(line, 0, position.Column, unit)) + 1;
            position.Column = 0;
            continue;
        }
        position.Column = PreviousInLine(line, position.Column, unit);
        --moved;
    }
    return static_cast<int>(moved);
}

int TLogText::MoveByLines(TPosition& position, int count, bool wholeUnits) const noexcept
{
    const size_t lastLine = FLineStarts.size() - 1;
    const TPosition end = End();
    if (count > 0) {
        // By whole lines, not onto an empty last line.
        const size_t lastTaken = wholeUnits && end.Column == 0 && lastLine > 0 ? lastLine - 1 : lastLine;
        const auto taken = std::min(static_cast<size_t>(count), std::max(lastTaken, position.Line) - position.Line);
        int moved = static_cast<int>(taken);
        if (taken > 0)
            position = {position.Line + taken, 0};
        // The last line's start, then the end of its text, which starts no line unless it is empty.
        if (moved < count && !wholeUnits && position != end) {
            position = end;
            ++moved;
        }
        return moved;
    }
    int moved = 0;
    if (position.Column > 0) {
        position.Column = 0;
        --moved;
    }
    const auto taken = std::min(static_cast<size_t>(static_cast<long long>(moved) - count), position.Line);
    position.Line -= taken;
    return moved - static_cast<int>(taken);
}

std::pair<TLogText::TPosition, TLogText::TPosition> TLogText::WordAt(TPosition position) const noexcept
{
    const std::wstring_view line = Line(position.Line);
    if (line.empty())
        return {position, position};
    const size_t under = std::min(position.Column, line.size() - 1);
    const bool blank = IsBlank(line[under]);
    size_t first = under;
    size_t last = under + 1;
    while (first > 0 && IsBlank(line[first - 1]) == blank)
        --first;
    while (last < line.size() && IsBlank(line[last]) == blank)
        ++last;
    return {{position.Line, first}, {position.Line, last}};
}

TColours TLogText::ColoursAt(TPosition position, size_t& nextColumn) const noexcept
{
    const size_t lineStart = FLineStarts[position.Line];
    const size_t lineLength = Line(position.Line).size();
    size_t next = 0;
    const TColours colours = FRuns.At(lineStart + position.Column, next);
    nextColumn = std::min(next, lineStart + lineLength) - lineStart;
    return colours;
}

void TLogText::Clear() noexcept
{
    FText.Clear();
    FLineStarts.Clear();
    FRuns.Clear();
    FColumn = 0;
    FPendingCr = false;
    FFull = false;
    FDropped = 0;
    ++FClears;
}

TLogText TLogText::TakeOut()
{
    TLogText taken(std::move(*this));
    *this = TLogText();
    FLimit = taken.FLimit;
    FClears = taken.FClears + 1;
    FLastLineChanges = taken.FLastLineChanges;
    FPen = taken.FPen;
    return taken;
}

void TLogText::ReserveFirstStep()
{
    // The room grows in steps as the log fills, from a first one that even an address space in small
    // pieces has: the whole capacity at once is a block that a 32-bit process short of memory lacks.
    FText.SetCeiling(FLimit);
    for (size_t step = std::min(FLimit, FirstStep);; step /= 2) {
        try {
            FText.Reserve(step);
            return;
        } catch (const std::bad_alloc&) {
            if (step <= SmallestStep)
                throw;
        }
    }
}

TLogText::TPosition TLogText::Append(std::wstring_view text, TOutputKind kind)
{
    TPosition from = End();
    const bool own = kind == TOutputKind::OwnLine;
    if (!own && FFull) {
        FDropped += text.size();
        return from;
    }
    ReserveFirstStep();
    const size_t room = own ? FLimit : FLimit - std::min(FLimit, OwnLineRoom);
    if (own) {
        FPen.Reset();
        FStretchPen.Reset();
        if (FPendingCr || FText.Size() > FLineStarts.back()) {
            // A line of the program's that was begun ends before the runner's own.
            FPendingCr = false;
            if (Used() + LineBreakLength > room) {
                Refuse(text.size(), from);
                return from;
            }
            FLineStarts.push_back(FText.Size());
            FColumn = 0;
        }
    }
    // One pass: each stretch of text between the characters that act on the line is measured against
    // the room as it is taken.
    for (size_t i = 0; i < text.size();) {
        const size_t end = NextLineControl(text, i);
        // The program's text leaves room behind it for the runner's own lines: where memory runs short,
        // the exit line still fits.
        if (end > i && !own)
            FText.Grow(FText.Size() + FColumn + (end - i) + OwnLineRoom);
        if (end > i && !Write(text.substr(i, end - i), room, from)) {
            Refuse(text.size() - i, from);
            return from;
        }
        if (end == text.size())
            break;
        i = end + 1;
        switch (text[end]) {
        case L'\r':
            FPendingCr = true;
            FColumn = 0;
            FStretchPen = FPen;
            break;
        case L'\n':
            FPendingCr = false;
            FStretchPen = FPen;
            if (Used() + LineBreakLength > room) {
                Refuse(text.size() - end, from);
                return from;
            }
            FLineStarts.push_back(FText.Size());
            FColumn = 0;
            break;
        case L'\b':
            StepBack(1);
            break;
        default: {
            const TControlSequence sequence = TControlSequence::At(text, end);
            if (sequence.Length == 0)
                break;
            i = end + sequence.Length;
            if (sequence.Final == L'r' && text.substr(end, sequence.Length) == StretchAgain) {
                FPendingCr = true;
                FColumn = 0;
                FPen = FStretchPen;
            } else if (!Act(sequence, room, from)) {
                Refuse(text.size() - end, from);
                return from;
            }
        }
        }
    }
    return from;
}

size_t TLogText::BlankColumn() const noexcept
{
    const std::wstring_view line = Line(FLineStarts.size() - 1);
    return FColumn - SurrogatePairs(line.substr(0, std::min(FColumn, line.size())));
}

bool TLogText::Write(std::wstring_view text, size_t room, TPosition& from)
{
    if (std::exchange(FPendingCr, false)) {
        FColumn = BlankColumn();
        DropLastLine(from);
    }
    const size_t lineStart = FLineStarts.back();
    const size_t length = FText.Size() - lineStart;
    const TColours colours = FPen.Colours();
    // At most a run for the text and one for what follows it.
    const size_t runs = FRuns.Size() > 0 || colours != TColours{} ? 2 * TColourRuns::Room : 0;
    if (FColumn >= length) {
        // Past the line's end, blanks in the default colours fill the room up to the text.
        const size_t blanks = FColumn - length;
        if (Used() + blanks + text.size() + 2 * runs > room)
            return false;
        if (blanks > 0) {
            FText.Append(std::wstring(blanks, L' '));
            FRuns.Replace(lineStart + length, lineStart + length, lineStart + FColumn, lineStart + length, {});
        }
        const size_t end = FText.Size();
        FText.Append(text);
        FRuns.Replace(end, end, end + text.size(), end, colours);
    } else {
        // Over the characters there, one for one, a surrogate pair counting as one.
        const std::wstring_view line = Line(FLineStarts.size() - 1);
        size_t end = FColumn;
        for (size_t i = 0; i < text.size() && end < length; ++i) {
            if (SplitsSurrogatePair(text, i + 1))
                ++i;
            end += SplitsSurrogatePair(line, end + 1) ? 2 : 1;
        }
        if (Used() + text.size() + runs > room + (end - FColumn))
            return false;
        ReplaceInLine(FColumn, end, text, colours, from);
    }
    FColumn += text.size();
    return true;
}

void TLogText::ReplaceInLine(size_t column, size_t end, std::wstring_view text, TColours colours, TPosition& from)
{
    const size_t lineStart = FLineStarts.back();
    const size_t textEnd = FText.Size();
    const std::wstring tail(FText.View().substr(lineStart + end));
    ++FLastLineChanges;
    FText.Truncate(lineStart + column);
    FText.Append(text);
    FText.Append(tail);
    FRuns.Replace(lineStart + column, lineStart + end, lineStart + column + text.size(), textEnd, colours);
    from = std::min(from, TPosition{FLineStarts.size() - 1, column});
}

bool TLogText::Act(const TControlSequence& sequence, size_t room, TPosition& from)
{
    if (!sequence.Plain)
        return true;
    // Colours, by far the most common, first.
    if (sequence.Final == L'm') {
        FPen.Apply(sequence);
        return true;
    }
    const size_t lineStart = FLineStarts.back();
    const size_t length = FText.Size() - lineStart;
    const unsigned count = sequence.Parameter(0, 1);
    switch (sequence.Final) {
    case L'C':
        StepForward(count);
        break;
    case L'D':
        StepBack(count);
        break;
    case L'G':
        FColumn = 0;
        StepForward(count - 1);
        break;
    case L'K': {
        const size_t mode = sequence.Count > 0 ? sequence.Parameters[0] : 0;
        if (mode == 0 || mode == 2 || (mode == 1 && FColumn >= length)) {
            // The erased part of a line is blank; at its end, nothing.
            const size_t column = mode == 0 ? std::min(FColumn, length) : 0;
            if (mode != 0)
                FColumn = BlankColumn();
            if (column < length)
                ++FLastLineChanges;
            FRuns.Truncate(lineStart + column);
            FText.Truncate(lineStart + column);
            from = std::min(from, TPosition{FLineStarts.size() - 1, column});
        } else if (mode == 1) {
            // Up to the write position and the character there: blanks, one for each.
            const std::wstring_view line = Line(FLineStarts.size() - 1);
            const size_t end = FColumn + (SplitsSurrogatePair(line, FColumn + 1) ? 2 : 1);
            const size_t characters = end - SurrogatePairs(line.substr(0, end));
            if (Used() + 2 * TColourRuns::Room > room + (end - characters))
                return false;
            FColumn = BlankColumn();
            ReplaceInLine(0, end, std::wstring(characters, L' '), {}, from);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void TLogText::StepBack(size_t characters) noexcept
{
    const std::wstring_view line = Line(FLineStarts.size() - 1);
    for (; characters > 0 && FColumn > 0; --characters) {
        if (FColumn > line.size()) {
            const size_t blanks = std::min(characters, FColumn - line.size());
            FColumn -= blanks;
            characters -= blanks - 1;
            continue;
        }
        FColumn -= SplitsSurrogatePair(line, FColumn - 1) ? 2 : 1;
    }
}

void TLogText::StepForward(size_t characters) noexcept
{
    const std::wstring_view line = Line(FLineStarts.size() - 1);
    for (; characters > 0 && FColumn < line.size(); --characters)
        FColumn += SplitsSurrogatePair(line, FColumn + 1) ? 2 : 1;
    FColumn = std::min(FColumn + characters, std::max(line.size(), MaxColumn));
}

void TLogText::DropLastLine(TPosition& from) noexcept
{
    if (FText.Size() > FLineStarts.back())
        ++FLastLineChanges;
    FRuns.Truncate(FLineStarts.back());
    FText.Truncate(FLineStarts.back());
    if (from.Line + 1 == FLineStarts.size())
        from.Column = 0;
}

void TLogText::Refuse(size_t dropped, TPosition& from) noexcept
{
    FDropped += dropped + FText.Size() - FLineStarts.back();
    DropLastLine(from);
    FColumn = 0;
    FPendingCr = false;
    FFull = true;
}
