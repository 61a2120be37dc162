#pragma once

#include "u_LogText.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Writes the text to the file at path as UTF-8, each line break CR LF, replacing any file there.
// The text goes to a new file beside it first, which then takes its place, keeping the attributes of
// a file it replaces: a failure leaves the old file as it was and no new one. A read-only file is
// refused. Raises Exception with the system's text and the path; a device's name (NUL, con.txt)
// with the text of ERROR_INVALID_NAME.
void SaveTextFile(const TLogText& text, const std::wstring& path);

// Saves as SaveTextFile does the bytes that nextPiece appends, a piece at each call, until it gives
// false.
void SaveTextPieces(const std::function<bool(std::string& bytes)>& nextPiece, const std::wstring& path);

// Where a save has got to in the text's lines.
struct TSavePosition {
    size_t Line = 0;
    size_t Column = 0;
};

// Appends the UTF-8 bytes of the line at `at` from its column on, up to a piece of a fixed number
// of characters (a pair of surrogates whole), after the CR LF before it where the line begins
// there; then moves `at` on, to the next line once this one is done.
void AppendUtf8Piece(std::string& bytes, std::wstring_view line, TSavePosition& at);
