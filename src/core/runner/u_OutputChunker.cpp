#include "u_OutputChunker.h"

#include "u_LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The high bit of every byte of a word: a byte of 0x80 or above sets one.
constexpr std::uint64_t HighBits = 0x8080808080808080;
constexpr std::uint64_t LowBits = 0x0101010101010101;

// Whether bytes hold a NUL, looked for a word at a time: the C runtime's search goes a byte at a time
// under Wine. (word - LowBits) & ~word has a high bit set when, and only when, a byte of the word is
// 0.
bool HoldsNul(std::string_view bytes) noexcept
{
    const char* const data = bytes.data();
    size_t at = 0;
    for (; bytes.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, sizeof(word));
        if (((word - LowBits) & ~word & HighBits) != 0)
            return true;
    }
    return std::find(data + at, data + bytes.size(), '\0') != data + bytes.size();
}

} // namespace

void TOutputChunker::Add(std::string_view bytes)
{
    const size_t start = FPending.size();
    FPending += bytes;
    if (HoldsNul(bytes))
        FPending.erase(std::remove(FPending.begin() + static_cast<std::ptrdiff_t>(start), FPending.end(), '\0'),
                       FPending.end());
    Scan(false);
}

void TOutputChunker::Scan(bool endOfOutput)
{
    // The bytes not yet scanned, line by line. A line that lies whole in them and is ASCII, by far the
    // most common, is widened straight into the lines; any other goes through the decoder.
    const std::string_view pending = FPending;
    const size_t size = pending.size();
    size_t start = 0;
    size_t at = FScanned;
    bool fresh = FScanned == 0;
    // The bits of the line's bytes scanned so far, all in one.
    std::uint64_t seen = 0;
    for (;;) {
        at = NextLineBreak(pending, at, seen);
        if (at == size)
            break;
        size_t breakLength = 1;
        bool lineEnd = true;
        if (pending[at] == '\r') {
            const std::string_view after = pending.substr(at + 1);
            if (after.starts_with('\n'))
                breakLength = 2;
            else if (after.starts_with("\r\n"))
                breakLength = 3;
            else if (after.empty() || after == "\r") {
                // This may still begin CR LF or CR CR LF; at the end of the output, it ends the line.
                if (!endOfOutput)
                    break;
                breakLength += after.size();
            } else {
                lineEnd = false;
            }
        }
        const std::string_view text = pending.substr(start, at - start);
        // The lines take about as many characters as their bytes: one allocation for them all.
        if (lineEnd && FLines.empty())
            FLines.reserve(size - start + 1);
        if (lineEnd)
            EndLine(text, fresh && (seen & HighBits) == 0);
        else
            ReturnToLineStart();
        at += breakLength;
        start = at;
        fresh = true;
        seen = 0;
    }
    if (!endOfOutput)
        DecodeLine(pending.substr(start, at - start), false);
    FPending.erase(0, start);
    FScanned = at - start;
}

void TOutputChunker::EndLine(std::string_view text, bool plainAscii)
{
    if (plainAscii && FShownLength == 0 && !FStale) {
        const size_t length = FLines.size();
        FLines.resize(length + text.size());
        std::copy(text.begin(), text.end(), FLines.begin() + static_cast<std::ptrdiff_t>(length));
    } else {
        DecodeLine(text, true);
        Show();
    }
    FLines += L"\r\n";
    FLine.Reset();
    FShownLength = FShownBytes = 0;
    FStale = false;
}

void TOutputChunker::DecodeLine(std::string_view text, bool ended)
{
    if (FLine.Decode(text, ended) < FShownLength) {
        FStale = true;
        FShownLength = FShownBytes = 0;
    }
}

void TOutputChunker::ReturnToLineStart()
{
    FStale = FStale || FShownLength > 0;
    FLine.Reset();
    FShownLength = FShownBytes = 0;
}

void TOutputChunker::Show()
{
    const std::wstring& text = FLine.Text();
    if (FStale)
        (FLines += L'\r') += text;
    else
        FLines.append(text, FShownLength);
    FStale = false;
    FShownLength = text.size();
    FShownBytes = FLine.DecodedBytes();
}

std::wstring TOutputChunker::TakeLines()
{
    return std::exchange(FLines, {});
}

bool TOutputChunker::HasOpenText() const
{
    return FStale ? !FLine.Text().empty() : FLine.Text().size() > FShownLength;
}

std::wstring TOutputChunker::TakeOpenText()
{
    if (HasOpenText())
        Show();
    return TakeLines();
}

std::wstring TOutputChunker::Finish()
{
    Scan(true);
    if (!FPending.empty() || FShownLength > 0 || FStale)
        EndLine(FPending, false);
    FPending.clear();
    FScanned = 0;
    return TakeLines();
}
