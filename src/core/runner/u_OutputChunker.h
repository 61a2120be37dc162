#pragma once

#include "u_TextCodec.h"

#include <string>
#include <string_view>

// Cuts a console program's output, as it comes in reads of any size, into the log text the runner's
// sink gets, so that what the log ends up showing does not depend on where the reads fell. In that
// text every line break is CR LF, and a lone CR drops the text of the log's last line so far, what
// follows replacing it.
// - A line ends at CR LF, CR CR LF or a lone LF; at the end of the output, at a CR too. A CR is held
//   until the bytes after it tell which it is.
// - A lone CR goes back to the start of the line: what follows is the line's new text, as a
//   console's progress shows it. Of a line that ends within what has come, only its last text goes
//   out.
// - A line not yet ended shows as far as it has come; that text is provisional. Each line is decoded
//   in one encoding (TLineDecoder): when more of it comes and changes how the earlier part reads,
//   the whole line is sent again after a lone CR. A character is never cut.
// - NUL bytes are dropped.
class TOutputChunker {
public:
    // ansiCodePage as Windows numbers it, 0 for the system's own.
    explicit TOutputChunker(unsigned ansiCodePage = 0) : FLine(ansiCodePage) {}

    void Add(std::string_view bytes);
    // The lines ended so far; empty when none is.
    std::wstring TakeLines();
    // True when the line not yet ended would show differently from what has gone out of it.
    bool HasOpenText() const;
    // The text that brings the shown line up to date.
    std::wstring TakeOpenText();
    // Everything left, at the end of the output: a line that was begun is ended with CR LF.
    std::wstring Finish();
    // Bytes added whose text has not gone out.
    size_t Pending() const noexcept { return FPending.size() - FShownBytes; }

private:
    void Scan(bool endOfOutput);
    void EndLine(std::string_view text, bool plainAscii);
    // Decodes the line's text so far; where that reads its shown part anew, the shown line is stale.
    void DecodeLine(std::string_view text, bool ended);
    void ReturnToLineStart();
    // Appends to FLines what makes the log's last line show the decoded text.
    void Show();

    // The line's text since its start or its last lone CR, then the CRs still undecided.
    std::string FPending;
    // The bytes at the start of FPending known to hold no CR or LF.
    size_t FScanned = 0;
    TLineDecoder FLine;
    std::wstring FLines;
    // How much of FLine's text the log's last line shows, in characters and in bytes.
    size_t FShownLength = 0;
    size_t FShownBytes = 0;
    // The log's last line shows text that the line's text does not begin with.
    bool FStale = false;
};
