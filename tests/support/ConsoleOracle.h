#pragma once

#include "u_ConsoleColours.h"
#include "u_ControlSequence.h"
#include "u_OutputKind.h"

#include <string>
#include <string_view>
#include <vector>

// The text a log holds after the runner's log text has been added to it piece by piece, as a console
// shows it, worked out a character at a time on a grid of cells: LF ends a line, and CRs just before
// it change nothing; a CR followed by text empties the line, what follows replacing it. BS steps
// back a cell; text goes over the cells from the write position on; ESC[K erases, ESC[nC, D and G
// move; ESC[...m sets the colours (as TConsolePen reads it); StretchAgain is a CR that takes the
// colours back to those at the last CR or line start; any other sequence, and an ESC that begins
// none, is left out. A line of the runner's own starts on a line of its own, in the default colours.
class TConsoleOracle {
public:
    void Append(std::wstring_view text, TOutputKind kind = TOutputKind::Program);
    // The lines, CR LF between them.
    std::wstring Text() const;
    // The same, with "<foreground/background>" in hexadecimal where a line's colours change, from
    // the default ones at its start.
    std::wstring Marked() const;

private:
    struct TCell {
        std::wstring Character;
        TColours Colours;
    };
    using TLine = std::vector<TCell>;

    void Write(std::wstring_view character);
    void Act(const TControlSequence& sequence);

    std::vector<TLine> FLines{1};
    size_t FColumn = 0;
    bool FPendingCr = false;
    TConsolePen FPen;
    TConsolePen FStretchPen;
};

// The mark that TConsoleOracle::Marked puts where colours change.
std::wstring ColourMark(TColours colours);
