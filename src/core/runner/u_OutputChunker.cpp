#include "u_OutputChunker.h"

#include "u_TextCodec.h"

#include <algorithm>

void TOutputChunker::Add(std::string_view bytes)
{
    const size_t start = FPending.size();
    FPending += bytes;
    if (bytes.find('\0') != std::string_view::npos)
        FPending.erase(std::remove(FPending.begin() + static_cast<std::ptrdiff_t>(start), FPending.end(), '\0'),
                       FPending.end());
}

std::wstring TOutputChunker::TakeLines()
{
    return TakeLinesUpTo(false);
}

std::wstring TOutputChunker::TakeLinesUpTo(bool endOfOutput)
{
    // The lines' bytes with every break made CR LF, then decoded in one go.
    std::string lines;
    size_t taken = 0;
    const std::string_view pending = FPending;
    for (size_t at = pending.find_first_of("\r\n"); at != std::string_view::npos;
         at = pending.find_first_of("\r\n", at)) {
        size_t breakLength = 1;
        if (pending[at] == '\r') {
            const std::string_view after = pending.substr(at + 1);
            if (after.starts_with('\n'))
                breakLength = 2;
            else if (after.starts_with("\r\n"))
                breakLength = 3;
            else if (!endOfOutput && (after.empty() || after == "\r"))
                break;
        }
        (lines += pending.substr(taken, at - taken)) += "\r\n";
        at += breakLength;
        taken = at;
    }
    if (taken == 0)
        return {};
    FPending.erase(0, taken);
    FLineBegun = false;
    return FromToolOutput(lines, FAnsiCodePage) + L"\r\n";
}

size_t TOutputChunker::ShowableOpenLength() const
{
    // Whatever is pending after TakeLines lies on one line; only CRs still to be told apart can follow it.
    const std::string_view text = std::string_view(FPending).substr(0, FPending.find('\r'));
    return text.size() - IncompleteCharacterTail(text, FAnsiCodePage);
}

bool TOutputChunker::HasOpenText() const
{
    return ShowableOpenLength() > 0;
}

std::wstring TOutputChunker::TakeOpenText()
{
    const size_t length = ShowableOpenLength();
    if (length == 0)
        return {};
    std::wstring text = FromToolOutput(std::string_view(FPending).substr(0, length), FAnsiCodePage);
    FPending.erase(0, length);
    FLineBegun = true;
    return text;
}

std::wstring TOutputChunker::Finish()
{
    std::wstring rest = TakeLinesUpTo(true);
    if (!FPending.empty()) {
        // Whole lines' chunks end in a doubled break, which the log folds; the last line gets one of its own.
        if (!rest.empty())
            rest.resize(rest.size() - 2);
        rest += FromToolOutput(FPending, FAnsiCodePage) + L"\r\n";
        FPending.clear();
    } else if (rest.empty() && FLineBegun) {
        rest = L"\r\n";
    }
    FLineBegun = false;
    return rest;
}
