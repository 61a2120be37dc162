#pragma once

#include "u_ControlSequence.h"
#include "u_SequenceFilter.h"
#include "u_TextCodec.h"

#include <string>
#include <string_view>

// Cuts a console program's output, as it comes in reads of any size, into the log text the runner's
// sink gets, so that what the log ends up showing does not depend on where the reads fell.
// - A line ends at LF, and at the end of the output, and goes out ending in CR LF. CRs, BSs and
//   control sequences go out as they came: what they do to the line is the log's to say. Other
//   escape sequences are left out, and a control sequence goes out whole (TSequenceFilter).
// - Lines go out once ended; the line not yet ended goes out only as a whole, all that has come of
//   it, so that the log never shows a state of it that a console passes through within a read.
// - Each stretch of a line, from its start or a CR to the next CR or its end, is decoded in one
//   encoding (TLineDecoder). The text of a stretch not yet ended shows as far as it has come; that
//   text is provisional: when more of it comes and changes how the earlier part reads, the stretch is
//   sent again after StretchAgain. A character is never cut.
// - NUL bytes are dropped.
// Only what can still show is kept: the text not yet taken, and what a stretch's reading anew needs.
class TOutputChunker {
public:
    // ansiCodePage as Windows numbers it, 0 for the system's own.
    explicit TOutputChunker(unsigned ansiCodePage = 0) : FStretch(ansiCodePage) {}

    void Add(std::string_view bytes);
    // The text up to the last line end so far; empty when there is none. spare, such as what an
    // earlier take gave, holds the text to come: its storage is kept, so that its pages are not
    // faulted in anew on every take.
    std::wstring TakeLines(std::wstring spare = {});
    // True when the stretch not yet ended would show differently from what has gone out of it.
    bool HasOpenText() const noexcept { return !FOpen.empty() || FLines.size() > FLineEnd; }
    // The text that brings the shown line up to date, with the lines before it; spare as for TakeLines.
    std::wstring TakeOpenText(std::wstring spare = {});
    // Everything left, at the end of the output. A line that was begun stays open: the log ends it
    // before the runner's own line that follows.
    std::wstring Finish();
    // Bytes added whose text has not gone out.
    size_t Pending() const noexcept { return FPending + FLines.size() - FLineEnd; }
    // The memory held for the line not yet ended, in bytes: its text not yet taken, what a reading
    // anew of its last stretch needs, and a control sequence under way.
    size_t Kept() const noexcept
    {
        return (FOpen.size() + FLines.size() - FLineEnd) * sizeof(wchar_t) + FStretch.Kept() + FSequences.Kept();
    }
    // The line that the text gone out last ends in is not wanted, or the line after it, if it has
    // begun: it is dropped to its end, and nothing of it kept.
    void DropLine() noexcept;

private:
    void Grow(std::string_view bytes);
    void EndStretch(std::string_view bytes, bool plainAscii);
    void Decode(std::string_view bytes, bool ended);
    // Appends the stretch's text not yet gone out to the lines.
    void Show();
    void EndLine();

    TSequenceFilter FSequences;
    // The bytes of the last Add with escape sequences taken out: its storage kept for the next.
    std::string FWithoutEscapes;
    TLineDecoder FStretch;
    // The text to go out: ended lines up to FLineEnd, then what has come of the line not yet ended.
    std::wstring FLines;
    size_t FLineEnd = 0;
    // The stretch's text not yet gone out: all of it when what went out reads differently now.
    std::wstring FOpen;
    // Characters of the stretch's text gone out.
    size_t FShown = 0;
    // What went out of the stretch reads differently now: FOpen replaces it after a CR.
    bool FStale = false;
    size_t FPending = 0;
    // Text or a CR of the line has gone into the lines.
    bool FLineBegun = false;
    // The last that went into the lines is a CR.
    bool FAfterCr = false;
    bool FDropping = false;
};
