#pragma once

#include "u_ColourRuns.h"
#include "u_ControlSequence.h"
#include "u_LineStarts.h"
#include "u_OutputKind.h"
#include "u_TextBuffer.h"
#include "u_TextPosition.h"
#include "u_Utf16.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The units by which a position steps through the text.
enum class TTextUnit { Character, Word, Line, Document };

// The log's text, with no window: lines, the positions between their characters, and the rules that
// keys, mouse, copy and UI Automation share. A line break is the two characters CR LF in lengths,
// offsets and the text between two positions, and one unit in steps by character: no position lies
// inside one. A surrogate pair is one character too, and no position lies between its halves.
//
// A word ends where a space or a tab follows a character that is neither, and at the end of a line.
// Words start at the start of every line, at the end of every line (a line break is a word of its
// own), and at every character after a space or a tab: stepping by word goes from one start to the
// next, so a word takes the blanks after it.
class TLogText {
public:
    using TPosition = TTextPosition;
    static constexpr size_t LineBreakLength = 2;
    // Well before a 32-bit process runs out of room: the text's room, at two bytes a character, is
    // reserved in steps as the text grows. Where memory runs short, Append raises std::bad_alloc and
    // keeps what it had taken, with room left for the runner's own lines.
    static constexpr size_t DefaultLimit = 100'000'000;
    // The last characters below the limit are kept for the runner's own lines, so that the exit line
    // of a run still shows once the program's output has filled the text.
    static constexpr size_t OwnLineRoom = 64;

    size_t LineCount() const noexcept { return FLineStarts.size(); }
    std::wstring_view Line(size_t index) const noexcept;
    // Characters in all, line breaks counted as two.
    size_t Length() const noexcept { return FText.Size() + LineBreakLength * (FLineStarts.size() - 1); }
    TPosition End() const noexcept { return {FLineStarts.size() - 1, FText.Size() - FLineStarts.back()}; }
    // The nearest position in the text: a line past the last is the last, a column past its end the end.
    TPosition InText(TPosition position) const noexcept;

    // Characters before a position, and the position so many characters in: one inside a line break
    // is its start, or its end when rounding up.
    size_t OffsetOf(TPosition position) const noexcept;
    TPosition PositionOf(size_t offset, bool roundUp = false) const noexcept;
    // The text from one position to another, at most maxLength characters and never half a line break.
    std::wstring Text(TPosition from, TPosition to, size_t maxLength = static_cast<size_t>(-1)) const;
    // Hands that text to sink piece by piece, lines and line breaks in place, for a caller that
    // copies it once into room of its own.
    template <class TSink>
    void Pieces(TPosition from, TPosition to, size_t maxLength, TSink&& sink) const;
    // Copies up to room characters from the start, as WM_GETTEXT does; gives the count copied.
    size_t Copy(wchar_t* buffer, size_t room) const;

    // Whether a unit starts at a position. The end of the text starts one only on an empty last line
    // (a line, a word and a character there are empty), and the document only when it is empty.
    bool IsUnitStart(TPosition position, TTextUnit unit) const noexcept;
    // The start of the next unit (or the end), of the unit before; none past the ends of the text.
    std::optional<TPosition> Next(TPosition position, TTextUnit unit) const noexcept;
    std::optional<TPosition> Previous(TPosition position, TTextUnit unit) const noexcept;
    // The unit around a position: from its start to the start of the next.
    std::pair<TPosition, TPosition> UnitAround(TPosition position, TTextUnit unit) const noexcept;
    // Moves a position by count units (back when negative) as far as the text allows, and gives the
    // units moved, never more than asked: a line break and a surrogate pair are one character each.
    // Moved by whole units, it stops short of the end of the text, also where an empty last line
    // begins there (as UI Automation's moves never land on it; the caret may). Costs
    // a look at the characters passed over, a word at a time, and nothing per line skipped by lines.
    int Move(TPosition& position, TTextUnit unit, int count, bool wholeUnits = false) const noexcept;
    // Whether a word's edge lies at a position: where a space or a tab meets a character that is
    // neither, and at either end of a line. Whole-word search matches from one edge to another.
    bool IsWordEdge(TPosition position) const noexcept;
    // The same at a column of a line of the text.
    static bool IsWordEdge(std::wstring_view line, size_t column) noexcept;
    // The characters that end a word.
    static constexpr std::wstring_view Blanks = L" \t";
    // The word under the character at a position, without the blanks after it, or the run of blanks
    // there; empty on an empty line.
    std::pair<TPosition, TPosition> WordAt(TPosition position) const noexcept;

    // Characters the text may hold, line breaks counted as two; at most what a line start can tell.
    size_t Limit() const noexcept { return FLimit; }
    void SetLimit(size_t limit) noexcept { FLimit = std::min(limit, TLineStarts::MaxOffset); }
    // Empties the text, and forgets that it was full.
    void Clear() noexcept;
    // Empties the text as Clear does, handing what it held to a new text of its own.
    TLogText TakeOut();
    // Appends log text, as a console shows it, with one difference: a CR followed by text drops the
    // text of the last line, and what follows replaces it (as a console's progress shows; a console
    // keeps the tail that the new text does not cover). Otherwise the text goes where the line's write
    // position is, over what stands there:
    // - A line ends at LF, and CRs just before it change nothing; a CR at the end waits for the next
    //   text to tell which it is.
    // - BS steps back a character (a surrogate pair is one), never past the line's start.
    // - Control sequences act on the line being written: SGR sets the colours of the text that
    //   follows, EL ("ESC[K", 0 to 2) erases, CUF, CUB and CHA ("ESC[nC", "D", "G") move. Any other
    //   is left out, and so is an ESC that begins none. StretchAgain is a CR that takes the colours
    //   back to those of the stretch's start.
    // The program's whole lines are taken while they fit below the room kept for the runner's own
    // lines, a colour run counting as TColourRuns::Room characters. The first that doesn't fit makes
    // the text full: that line is dropped whole, its start taken back if it had come before, and none
    // of the program's text is taken after it until Clear, so that the text is always a start of the
    // program's output. An own line stands on a line of its own, in the default colours, and may use
    // the kept room; it is dropped where even that is too little.
    // Gives the position from which the text is new: all before it is as it was.
    TPosition Append(std::wstring_view text, TOutputKind kind = TOutputKind::Program);
    // The text took no more of the program's text since it was last cleared.
    bool Full() const noexcept { return FFull; }
    // Characters given to Append and dropped since the text was last cleared, those taken back included.
    size_t Dropped() const noexcept { return FDropped; }
    // How often the text was cleared, and how often the last line's text was dropped or written over
    // (a CR's progress, a line refused, a BS or a control sequence before text): the text changes
    // otherwise only by growing, so that a reader that takes it in pieces knows from these whether
    // what it took still stands.
    size_t Clears() const noexcept { return FClears; }
    size_t LastLineChanges() const noexcept { return FLastLineChanges; }

    // Whether any of the text has colours of its own.
    bool HasColours() const noexcept { return FRuns.Size() > 0; }
    // The colours of the character at a position, and the column where the line's next colours begin
    // (its length at most).
    TColours ColoursAt(TPosition position, size_t& nextColumn) const noexcept;

private:
    // A move takes the write position no further past a line's end: a console's widest buffer.
    static constexpr size_t MaxColumn = 32767;

    int MoveByLines(TPosition& position, int count, bool wholeUnits) const noexcept;
    bool IsWordStart(TPosition position) const noexcept;
    // What the text takes of the limit: its length, and its colour runs.
    size_t Used() const noexcept { return Length() + TColourRuns::Room * FRuns.Size(); }
    // Writes text at the write position of the last line; false where it does not fit in room. from,
    // where the appended text starts, follows.
    bool Write(std::wstring_view text, size_t room, TPosition& from);
    // Acts on a control sequence; false where what it writes does not fit in room.
    bool Act(const TControlSequence& sequence, size_t room, TPosition& from);
    // Replaces the last line's characters from column to end by text, in colours.
    void ReplaceInLine(size_t column, size_t end, std::wstring_view text, TColours colours, TPosition& from);
    // The write position once the last line's text before it has turned to blanks, one a character.
    size_t BlankColumn() const noexcept;
    void StepBack(size_t characters) noexcept;
    void StepForward(size_t characters) noexcept;
    // Drops the text of the last line; from, where the appended text starts, follows.
    void DropLastLine(TPosition& from) noexcept;
    // Makes the text full, with dropped characters of the text given dropped, and the last line's.
    void Refuse(size_t dropped, TPosition& from) noexcept;
    // Reserves the first step of the text's room, smaller where address space is short; raises
    // std::bad_alloc where not even the smallest step can be had.
    void ReserveFirstStep();

    static constexpr size_t FirstStep = 4 * 1024 * 1024; // characters
    static constexpr size_t SmallestStep = 64 * 1024;

    // The lines' characters one after another, and where each line starts: one allocation for all
    // the text, however many lines it has.
    TTextBuffer FText;
    TLineStarts FLineStarts;
    TColourRuns FRuns;
    TConsolePen FPen;
    // The colours when the stretch being written began (at a CR or the line's start), for StretchAgain.
    TConsolePen FStretchPen;
    // Where the last line is written, in UTF-16 units from its start: past its end over blanks.
    size_t FColumn = 0;
    bool FPendingCr = false; // the text ended with a CR: text after it replaces the last line's
    size_t FLimit = DefaultLimit;
    bool FFull = false;
    size_t FDropped = 0;
    size_t FClears = 0;
    size_t FLastLineChanges = 0;
};

template <class TSink>
void TLogText::Pieces(TPosition from, TPosition to, size_t maxLength, TSink&& sink) const
{
    if (to <= from)
        return;
    size_t length = 0;
    for (TPosition at = from;; at = {at.Line + 1, 0}) {
        const std::wstring_view line = Line(at.Line);
        const size_t room = maxLength - length;
        const size_t count = (at.Line == to.Line ? to.Column : line.size()) - at.Column;
        size_t taken = std::min(count, room);
        if (taken < count && SplitsSurrogatePair(line, at.Column + taken))
            --taken;
        sink(std::wstring_view(line.data() + at.Column, taken));
        length += taken;
        if (at.Line == to.Line || taken < count || room - count < LineBreakLength)
            return;
        sink(std::wstring_view(L"\r\n", LineBreakLength));
        length += LineBreakLength;
    }
}
