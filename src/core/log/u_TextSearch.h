#pragma once

#include "u_MemoText.h"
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

// Where a match lies: on one line, from its first character to just after its last.
struct TTextMatch {
    TTextPosition From;
    TTextPosition To;
    bool operator==(const TTextMatch&) const = default;
};

// The first match at or after from (down), or the last one ending at or before it (up), up to the end
// or the start of the text and no further. No match spans a line break. Reads the lines in place.
std::optional<TTextMatch> FindInText(const TMemoText& text, const TTextSearch& search, TTextPosition from);
