#include "ConsoleOracle.h"

#include <algorithm>

namespace {

constexpr size_t MaxColumn = 32767;

} // namespace

std::wstring ColourMark(TColours colours)
{
    const auto hex = [](TConsoleColour colour) {
        std::wstring digits;
        do {
            digits.insert(digits.begin(), L"0123456789abcdef"[colour & 0xF]);
            colour >>= 4;
        } while (colour != 0);
        return digits;
    };
    return L'<' + hex(colours.Foreground) + L'/' + hex(colours.Background) + L'>';
}

void TConsoleOracle::Append(std::wstring_view text, TOutputKind kind)
{
    if (kind == TOutputKind::OwnLine) {
        FPen.Reset();
        FStretchPen.Reset();
        if (FPendingCr || !FLines.back().empty()) {
            FLines.emplace_back();
            FColumn = 0;
            FPendingCr = false;
        }
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            FPendingCr = true;
            FColumn = 0;
            FStretchPen = FPen;
        } else if (c == L'\n') {
            FPendingCr = false;
            FStretchPen = FPen;
            FLines.emplace_back();
            FColumn = 0;
        } else if (c == L'\b') {
            FColumn -= FColumn > 0 ? 1 : 0;
        } else if (c == L'\x1b') {
            const TControlSequence sequence = TControlSequence::At(text, i);
            if (text.substr(i, sequence.Length) == StretchAgain) {
                FPendingCr = true;
                FColumn = 0;
                FPen = FStretchPen;
            } else if (sequence.Length > 0) {
                Act(sequence);
            }
            i += sequence.Length > 0 ? sequence.Length - 1 : 0;
        } else {
            const bool pair = i + 1 < text.size() && (c & 0xFC00) == 0xD800 && (text[i + 1] & 0xFC00) == 0xDC00;
            Write(text.substr(i, pair ? 2 : 1));
            i += pair ? 1 : 0;
        }
    }
}

void TConsoleOracle::Write(std::wstring_view character)
{
    TLine& line = FLines.back();
    if (FPendingCr)
        line.clear();
    FPendingCr = false;
    while (line.size() < FColumn)
        line.push_back({L" ", {}});
    const TCell cell{std::wstring(character), FPen.Colours()};
    if (FColumn == line.size())
        line.push_back(cell);
    else
        line[FColumn] = cell;
    ++FColumn;
}

void TConsoleOracle::Act(const TControlSequence& sequence)
{
    if (!sequence.Plain)
        return;
    TLine& line = FLines.back();
    const size_t count = sequence.Parameter(0, 1);
    const size_t widest = std::max(line.size(), MaxColumn);
    switch (sequence.Final) {
    case L'm':
        FPen.Apply(sequence);
        break;
    case L'C':
        FColumn = std::min(FColumn + count, widest);
        break;
    case L'D':
        FColumn -= std::min(FColumn, count);
        break;
    case L'G':
        FColumn = std::min(count - 1, widest);
        break;
    case L'K': {
        const unsigned mode = sequence.Count > 0 ? sequence.Parameters[0] : 0;
        if (mode == 0)
            line.resize(std::min(line.size(), FColumn));
        else if (mode == 2 || (mode == 1 && FColumn >= line.size()))
            line.clear();
        else if (mode == 1)
            std::fill(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(FColumn) + 1, TCell{L" ", {}});
        break;
    }
    default:
        break;
    }
}

std::wstring TConsoleOracle::Text() const
{
    std::wstring text;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        for (const TCell& cell : FLines[i])
            text += cell.Character;
    }
    return text;
}

std::wstring TConsoleOracle::Marked() const
{
    std::wstring text;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        TColours last;
        for (const TCell& cell : FLines[i]) {
            if (cell.Colours != last)
                text += ColourMark(cell.Colours);
            last = cell.Colours;
            text += cell.Character;
        }
    }
    return text;
}
