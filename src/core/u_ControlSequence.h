#pragma once

#include "u_ConsoleColours.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// A control sequence (CSI: ESC, "[", parameters, a final character) in a console program's text.
struct TControlSequence {
    static constexpr size_t MaxParameters = 16;

    // Gives the sequence that starts at text[at] (an ESC), or its Length 0 where none ends there.
    template <class TChar>
    static TControlSequence At(std::basic_string_view<TChar> text, size_t at) noexcept;

    // The parameter at index, or byDefault where it is missing or 0.
    unsigned Parameter(size_t index, unsigned byDefault) const noexcept;

    size_t Length = 0;
    wchar_t Final = 0;
    // The parameters are numbers only, and no intermediate character comes before the final one: a
    // sequence a console acts on. Private ones ("ESC[?25l") are not.
    bool Plain = false;
    size_t Count = 0;
    std::array<std::uint16_t, MaxParameters> Parameters{};
};

template <class TChar>
TControlSequence TControlSequence::At(std::basic_string_view<TChar> text, size_t at) noexcept
{
    TControlSequence sequence;
    if (at + 1 >= text.size() || text[at] != TChar{0x1b} || text[at + 1] != TChar{'['})
        return sequence;
    bool plain = true;
    bool digits = false;
    unsigned value = 0;
    for (size_t i = at + 2; i < text.size(); ++i) {
        const unsigned c = static_cast<std::make_unsigned_t<TChar>>(text[i]);
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + c - '0', 65535u);
            digits = true;
        } else if (c == ';') {
            if (sequence.Count < MaxParameters)
                sequence.Parameters[sequence.Count++] = static_cast<std::uint16_t>(value);
            value = 0;
            digits = false;
        } else if (c >= 0x20 && c <= 0x3F) {
            plain = false;
        } else if (c >= 0x40 && c <= 0x7E) {
            if ((digits || sequence.Count > 0) && sequence.Count < MaxParameters)
                sequence.Parameters[sequence.Count++] = static_cast<std::uint16_t>(value);
            sequence.Length = i + 1 - at;
            sequence.Final = static_cast<wchar_t>(c);
            sequence.Plain = plain;
            return sequence;
        } else {
            break;
        }
    }
    return TControlSequence{};
}

// What the log's text holds where the chunker sends a stretch of a line (from a CR or the line's start)
// again from its start: a CR, that also takes the colours back to those the stretch began in. A
// private sequence, which no console acts on.
inline constexpr std::wstring_view StretchAgain = L"\x1b[<r";

// The colours a console program writes its text in, as its SGR sequences ("ESC[...m") set them.
class TConsolePen {
public:
    void Apply(const TControlSequence& sgr) noexcept;
    // Bold, as in the console host, brightens the first eight indexed colours of the foreground.
    TColours Colours() const noexcept;
    void Reset() noexcept { *this = {}; }

private:
    // Takes 5;n or 2;r;g;b from index on; gives the index of the next parameter.
    size_t Extended(const TControlSequence& sgr, size_t index, TConsoleColour& colour) const noexcept;

    TConsoleColour FForeground = DefaultColour;
    TConsoleColour FBackground = DefaultColour;
    bool FBold = false;
};
