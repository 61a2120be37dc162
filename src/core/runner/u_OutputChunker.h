#pragma once

#include <string>
#include <string_view>

// Cuts a console program's output, as it comes in reads of any size, into the chunks the runner's
// sink gets, so that what the log shows does not depend on where the reads fell:
// - whole lines, each ended by CR LF, followed by one more CR LF (which the log folds away);
// - text of a line not yet ended, with no line break: the next chunk goes on with that line.
// Every line break (CR LF, CR CR LF, a lone LF or a lone CR) becomes CR LF; a CR is held until the
// byte after it tells which it is. A character is never cut: its start is held until it is complete.
class TOutputChunker {
public:
    // ansiCodePage as Windows numbers it, 0 for the system's own.
    explicit TOutputChunker(unsigned ansiCodePage = 0) : FAnsiCodePage(ansiCodePage) {}

    // NUL bytes are dropped.
    void Add(std::string_view bytes);
    // The lines completed so far; empty when none is.
    std::wstring TakeLines();
    // True when the line not yet ended has text that could be shown.
    bool HasOpenText() const;
    // That text, given up by the chunker: the line then goes on from its end.
    std::wstring TakeOpenText();
    // Everything left, at the end of the output; a line that was begun is ended with CR LF.
    std::wstring Finish();
    // Bytes added and not yet taken.
    size_t Pending() const noexcept { return FPending.size(); }

private:
    size_t ShowableOpenLength() const;
    std::wstring TakeLinesUpTo(bool endOfOutput);

    unsigned FAnsiCodePage;
    std::string FPending;
    bool FLineBegun = false;
};
