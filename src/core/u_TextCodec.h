#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-16 and the 8-bit encodings the program meets.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// One stretch of a console program's output (a line, or what follows a CR on it), decoded as it
// grows: while all of it is valid UTF-8 (or ASCII), as UTF-8, else the whole stretch in the ANSI code
// page (0, as Windows numbers it, for the system's own). A character cut at the end of the bytes so
// far waits for the rest of its bytes. Only what a reading anew needs is kept: the bytes of a stretch
// that is still read as UTF-8, up to RereadBound of them. Past it, what has been read stays as it
// is, and from a byte that is not UTF-8 on, the rest is read in the ANSI code page.
class TLineDecoder {
public:
    static constexpr size_t RereadBound = 1024 * 1024;

    explicit TLineDecoder(unsigned ansiCodePage = 0) : FAnsiCodePage(ansiCodePage) {}

    // Decodes the next bytes of the stretch; ended says that no more of it come, so that a cut
    // character is decoded as it stands. Appends their text to text, and gives npos; or, when the
    // stretch turned out not to be UTF-8, puts in text all of its text, read anew, and gives how many
    // characters at its start read as before.
    size_t Decode(std::string_view bytes, bool ended, std::wstring& text);
    // Bytes kept, for a reading anew or of a cut character.
    size_t Kept() const noexcept { return FBytes.size(); }
    // Begins the next stretch.
    void Reset() noexcept;

private:
    enum class TKind { Ascii, Utf8, Ansi };

    // Decodes the whole characters of FBytes from FDecoded on, appending their text.
    void DecodeAnsi(bool ended, std::wstring& text);

    unsigned FAnsiCodePage;
    TKind FKind = TKind::Ascii;
    // The stretch's bytes from its start while it can be read anew, else those not yet decoded.
    std::string FBytes;
    size_t FDecoded = 0;
    bool FRereadable = true;
    // Characters before the stretch's first byte that is not ASCII: in every reading the same.
    size_t FAsciiLead = 0;
};
