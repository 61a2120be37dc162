#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-16 and the 8-bit encodings the program meets.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// One line of a console program's output, decoded as it grows: while all of it is valid UTF-8 (or
// ASCII), as UTF-8, else the whole line in the ANSI code page (0, as Windows numbers it, for the
// system's own). A character cut at the end of the bytes so far waits for the rest of its bytes.
class TLineDecoder {
public:
    explicit TLineDecoder(unsigned ansiCodePage = 0) : FAnsiCodePage(ansiCodePage) {}

    // line is the line so far, the bytes given before at its start; ended says that no more of it
    // comes, so that a cut character is decoded as it stands. Gives how many characters at the start
    // of the text before are still the same: all of them, unless the line turned out to be ANSI.
    size_t Decode(std::string_view line, bool ended);
    // The text of the bytes decoded so far.
    const std::wstring& Text() const noexcept { return FText; }
    size_t DecodedBytes() const noexcept { return FDecodedBytes; }
    // Begins the next line.
    void Reset() noexcept;

private:
    enum class TKind { Ascii, Utf8, Ansi };

    void DecodeAnsi(std::string_view rest, bool ended);

    unsigned FAnsiCodePage;
    TKind FKind = TKind::Ascii;
    std::wstring FText;
    size_t FDecodedBytes = 0;
};
