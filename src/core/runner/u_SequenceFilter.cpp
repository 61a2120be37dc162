#include "u_SequenceFilter.h"

#include "u_ByteSearch.h"

namespace {

constexpr char Escape = '\x1b';
constexpr char Bell = '\x07';
// Cancel and substitute end any sequence, and are dropped with it.
constexpr char Cancel = '\x18';
constexpr char Substitute = '\x1a';

bool InRange(char byte, unsigned first, unsigned last) noexcept
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= first && value <= last;
}

// Where a control sequence that starts at an ESC ends within bytes, if it is whole there and no
// longer than the most kept; else 0.
size_t WholeControlSequence(std::string_view bytes, size_t at) noexcept
{
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[')
        return 0;
    size_t end = at + 2;
    while (end < bytes.size() && InRange(bytes[end], 0x20, 0x3F))
        ++end;
    return end < bytes.size() && InRange(bytes[end], 0x40, 0x7E) && end - at <= TSequenceFilter::MaxLength ? end + 1
                                                                                                      : 0;
}

} // namespace

bool TSequenceFilter::Changes(std::string_view bytes) const noexcept
{
    if (FState != TState::Text)
        return true;
    for (size_t at = FindByte(bytes, 0, Escape); at < bytes.size(); at = FindByte(bytes, at, Escape)) {
        at = WholeControlSequence(bytes, at);
        if (at == 0)
            return true;
    }
    return false;
}

void TSequenceFilter::Filter(std::string_view bytes, std::string& out)
{
    for (size_t at = 0; at < bytes.size();) {
        if (FState == TState::Text) {
            // Text, and the control sequences whole in these bytes, go on as they came, at once.
            size_t escape = FindByte(bytes, at, Escape);
            for (size_t end = 0; escape < bytes.size() && (end = WholeControlSequence(bytes, escape)) != 0;)
                escape = FindByte(bytes, end, Escape);
            out.append(bytes.substr(at, escape - at));
            if (escape == bytes.size())
                return;
            FState = TState::Escape;
            at = escape + 1;
            continue;
        }
        if (!Take(bytes[at], out)) {
            // The escape ends unfinished here; the byte stands as text, or begins the next escape.
            Reset();
            continue;
        }
        ++at;
    }
}

bool TSequenceFilter::Take(char byte, std::string& out)
{
    if (byte == Cancel || byte == Substitute) {
        Reset();
        return true;
    }
    switch (FState) {
    case TState::Text:
        break;
    case TState::Escape:
        if (byte == '[') {
            FState = TState::Control;
            FSequence = "\x1b[";
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
            FState = TState::String;
        } else if (InRange(byte, 0x20, 0x2F)) {
            FState = TState::EscapeTail;
        } else if (InRange(byte, 0x30, 0x7E)) {
            FState = TState::Text;
        } else {
            return false;
        }
        return true;
    case TState::EscapeTail:
        if (InRange(byte, 0x30, 0x7E))
            FState = TState::Text;
        else if (!InRange(byte, 0x20, 0x2F))
            return false;
        return true;
    case TState::Control:
        if (InRange(byte, 0x40, 0x7E)) {
            if (!FTooLong) {
                out += FSequence;
                out += byte;
            }
            Reset();
        } else if (!InRange(byte, 0x20, 0x3F)) {
            return false;
        } else if (!FTooLong && FSequence.size() < MaxLength) {
            FSequence += byte;
        } else {
            FTooLong = true;
            FSequence.clear();
        }
        return true;
    case TState::String:
        if (byte == Bell)
            FState = TState::Text;
        else if (byte == Escape)
            FState = TState::StringEscape;
        else if (byte == '\r' || byte == '\n')
            return false;
        return true;
    case TState::StringEscape:
        if (byte == '\\') {
            FState = TState::Text;
            return true;
        }
        // Another escape begins: the string ends unfinished.
        FState = TState::Escape;
        return Take(byte, out);
    }
    return false;
}

void TSequenceFilter::Reset() noexcept
{
    FState = TState::Text;
    FSequence.clear();
    FTooLong = false;
}
