#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Takes the escape sequences out of a console program's bytes, as they come in reads of any size, so
// that the log gets each control sequence that it may act on whole and in one piece, never a part:
// - a control sequence (ESC "[", parameters, a final byte) goes on whole once its final byte has
//   come, unless it is longer than MaxLength: it is then dropped to its end, and nothing of it kept;
// - any other escape ("ESC(B", "ESC7"), a control string (OSC "ESC]...BEL" or "ESC]...ESC\", and
//   DCS, SOS, PM, APC) and a lone ESC are dropped, as they come;
// - a CR or an LF inside one ends it unfinished: it is dropped, and the CR or LF acts. So does any
//   byte that cannot go on a control sequence, which then stands as it came.
// Everything else goes on as it came.
class TSequenceFilter {
public:
    static constexpr size_t MaxLength = 256;

    // Whether Filter would change bytes: a sequence is under way, or they hold an escape that does not
    // go on whole. Most programs write only whole control sequences: their bytes go on as they are.
    bool Changes(std::string_view bytes) const noexcept;
    // Appends to out what goes on of bytes.
    void Filter(std::string_view bytes, std::string& out);
    // The output has ended: a sequence under way is dropped.
    void Reset() noexcept;
    // The bytes held of a control sequence under way.
    size_t Kept() const noexcept { return FSequence.size(); }

private:
    enum class TState { Text, Escape, EscapeTail, Control, String, StringEscape };

    // Gives whether the byte ends the escape begun, or goes on with it; false: it is to be taken as
    // text, the escape dropped.
    bool Take(char byte, std::string& out);

    TState FState = TState::Text;
    std::string FSequence;
    bool FTooLong = false;
};
