#pragma once

#include "ConsoleOracle.h"
#include "u_LogText.h"

#include <string>

// The log's text as TConsoleOracle::Marked gives it: the lines, CR LF between them, with a mark where
// a line's colours change, from the default ones at its start.
inline std::wstring MarkedText(const TLogText& log)
{
    std::wstring text;
    for (size_t line = 0; line < log.LineCount(); ++line) {
        if (line > 0)
            text += L"\r\n";
        const std::wstring_view characters = log.Line(line);
        TColours last;
        for (size_t column = 0; column < characters.size();) {
            size_t next = 0;
            const TColours colours = log.ColoursAt({line, column}, next);
            if (colours != last)
                text += ColourMark(colours);
            last = colours;
            text += characters.substr(column, next - column);
            column = next;
        }
    }
    return text;
}
