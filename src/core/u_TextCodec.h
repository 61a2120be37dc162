#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-16 and the 8-bit encodings the program meets.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// A console program's output: each line (up to and including its LF) that is valid UTF-8 and holds
// non-ASCII bytes is read as UTF-8, every other line in the ANSI code page (0, as Windows numbers
// it, for the system's own).
std::wstring FromToolOutput(std::string_view text, unsigned ansiCodePage = 0);

// How many bytes at the end of text may be the start of a character that later bytes complete:
// a UTF-8 sequence cut short when all before it is valid UTF-8, else a lone lead byte of the ANSI
// code page. text must begin at a character's start.
size_t IncompleteCharacterTail(std::string_view text, unsigned ansiCodePage = 0);
