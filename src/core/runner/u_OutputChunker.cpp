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
    std::string withoutNuls;
    if (HoldsNul(bytes)) {
        withoutNuls.assign(bytes);
        withoutNuls.erase(std::remove(withoutNuls.begin(), withoutNuls.end(), '\0'), withoutNuls.end());
        bytes = withoutNuls;
    }
    // The text takes about as many characters as the bytes: one allocation for it all.
    FLines.reserve(FLines.size() + bytes.size() + 2);
    // Stretch by stretch. One that lies whole in the bytes and is ASCII, by far the most common, is
    // widened straight into the lines; any other goes through the decoder.
    for (size_t start = 0;;) {
        std::uint64_t seen = 0;
        const size_t at = NextLineBreak(bytes, start, seen);
        const std::string_view stretch = bytes.substr(start, at - start);
        if (at == bytes.size()) {
            Grow(stretch);
            return;
        }
        EndStretch(stretch, (seen & HighBits) == 0);
        if (bytes[at] == '\n') {
            if (!std::exchange(FDropping, false))
                EndLine();
        } else if (!FDropping) {
            FLines += L'\r';
            FLineBegun = FAfterCr = true;
        }
        start = at + 1;
    }
}

void TOutputChunker::Grow(std::string_view bytes)
{
    if (FDropping || bytes.empty())
        return;
    FPending += bytes.size();
    Decode(bytes, false);
}

void TOutputChunker::EndStretch(std::string_view bytes, bool plainAscii)
{
    if (FDropping)
        return;
    if (plainAscii && FShown == 0 && FOpen.empty() && FStretch.Kept() == 0) {
        FLines.append(bytes.begin(), bytes.end());
        if (!bytes.empty()) {
            FLineBegun = true;
            FAfterCr = false;
        }
    } else {
        Decode(bytes, true);
        Show();
    }
    FStretch.Reset();
    FShown = 0;
    FStale = false;
    FPending = 0;
}

void TOutputChunker::Decode(std::string_view bytes, bool ended)
{
    std::wstring text;
    const size_t same = FStretch.Decode(bytes, ended, text);
    if (same == std::string_view::npos) {
        FOpen += text;
    } else if (same >= FShown) {
        FOpen = text.substr(FShown);
    } else {
        FStale = true;
        FShown = 0;
        FOpen = std::move(text);
    }
}

void TOutputChunker::Show()
{
    if (FStale)
        FLines += L'\r';
    FLines += FOpen;
    if (!FOpen.empty()) {
        FLineBegun = true;
        FAfterCr = false;
    }
    FShown += FOpen.size();
    FOpen.clear();
    FStale = false;
    FPending = 0;
}

std::wstring TOutputChunker::TakeLines()
{
    return std::exchange(FLines, {});
}

std::wstring TOutputChunker::TakeOpenText()
{
    if (HasOpenText())
        Show();
    return TakeLines();
}

std::wstring TOutputChunker::Finish()
{
    if (!FDropping) {
        Decode({}, true);
        Show();
        if (FLineBegun)
            EndLine();
    }
    FStretch.Reset();
    FShown = 0;
    FStale = false;
    FPending = 0;
    FLineBegun = FAfterCr = FDropping = false;
    return TakeLines();
}

void TOutputChunker::DropLine() noexcept
{
    // A line of which nothing has come yet is not dropped: after a Clear of the log, it may show.
    if (!FLineBegun && FOpen.empty() && FPending == 0 && FStretch.Kept() == 0 && !FStale)
        return;
    FStretch.Reset();
    FOpen.clear();
    FShown = 0;
    FStale = false;
    FPending = 0;
    FLineBegun = FAfterCr = false;
    FDropping = true;
}

void TOutputChunker::EndLine()
{
    // CR LF, of which a CR that went out last may be the first half.
    FLines += FAfterCr ? L"\n" : L"\r\n";
    FLineBegun = FAfterCr = false;
}
