#pragma once

#include "u_LogText.h"
#include "u_TextPosition.h"

#include <cstddef>

// A copy of the text from one position to another, made in pieces into room that the caller hands
// over, while the text goes on changing between them: each character is copied once, and no piece
// takes long. The text only grows, drops its last line's text or is cleared, so the lines before
// the last stand until a Clear. A Clear makes the copy start again, and so does a change of the
// last line once part of it is copied, or one that leaves it short of the copy's end; a last line
// that changed before the copy came to it is copied as it is then.
class TTextCopy {
public:
    enum class TStep { More, Done, Again };

    // At most maxLength characters, never half a line break.
    TTextCopy(const TLogText& text, TTextPosition from, TTextPosition to, size_t maxLength = static_cast<size_t>(-1));

    // The characters copied in all, once done: the room handed to Next holds so many.
    size_t Length() const noexcept { return FLength; }
    // Copies up to piece characters more into room (the whole rest, where that is at most twice a
    // piece, so that a short last line is never cut in two); gives whether more is to come, the copy
    // is done, or it must start again as a new copy of the text as it is now.
    TStep Next(const TLogText& text, wchar_t* room, size_t piece) noexcept;

private:
    TTextPosition FAt;
    TTextPosition FTo;
    size_t FLength = 0;
    size_t FCopied = 0;
    size_t FClears = 0;
    size_t FLastLineChanges = 0;
    size_t FLastLine = 0;
    bool FInLastLine = false; // part of the last line is copied
};
