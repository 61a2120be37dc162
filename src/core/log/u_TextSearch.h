#pragma once

#include "u_LogText.h"
#include "u_TextPosition.h"

#include <optional>
#include <string>

// What to look for, as the Find dialog asks it.
struct TTextSearch {
    std::wstring What;
    bool MatchCase = false;
    bool WholeWord = false; // the match starts and ends at the edges of the text's words
    bool Down = true;
};

// Where a match lies, from its first character to just after its last.
struct TTextMatch {
    TTextPosition From;
    TTextPosition To;
    bool operator==(const TTextMatch&) const = default;
};

// The first match at or after from (down), or the last one ending at or before it (up), up to the end
// or the start of the text and no further.
std::optional<TTextMatch> FindInText(const TLogText& text, const TTextSearch& search, TTextPosition from);
// The first match between start and end (down), or the last one (up).
//
// Both read the lines in place. Case is ignored as the system lowers each UTF-16 unit. A line break
// in the text is CR LF, and text sought with one matches across lines; a match that takes part of a
// line break takes all of it. A whole word holds no line break. No match starts or ends inside a
// surrogate pair. The time taken grows with the text searched, however the text repeats the sought one.
std::optional<TTextMatch> FindInText(const TLogText& text, const TTextSearch& search, TTextPosition start,
                                     TTextPosition end);
