#include "u_OutputChunker.h"

#include "u_ByteSearch.h"
#include "u_LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The high bit of every byte of a word: a byte of 0x80 or above sets one.
constexpr std::uint64_t HighBits = 0x8080808080808080;

} // namespace

void TOutputChunker::Add(std::string_view bytes)
{
    std::string withoutNuls;
    if (FindByte(bytes, 0, '\0') != bytes.size()) {
        withoutNuls.assign(bytes);
        withoutNuls.erase(std::remove(withoutNuls.begin(), withoutNuls.end(), '\0'), withoutNuls.end());
        bytes = withoutNuls;
    }
    if (FSequences.Changes(bytes)) {
        FWithoutEscapes.clear();
        FSequences.Filter(bytes, FWithoutEscapes);
        bytes = FWithoutEscapes;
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
        FLines += StretchAgain;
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

std::wstring TOutputChunker::TakeLines(std::wstring spare)
{
    // The line not yet ended stays: what went before it in the same bytes is a state of it that a
    // console passes through, not one to show.
    spare.assign(FLines, FLineEnd);
    FLines.resize(FLineEnd);
    FLineEnd = 0;
    std::swap(FLines, spare);
    return spare;
}

std::wstring TOutputChunker::TakeOpenText(std::wstring spare)
{
    if (!FOpen.empty())
        Show();
    FLineEnd = FLines.size();
    return TakeLines(std::move(spare));
}

std::wstring TOutputChunker::Finish()
{
    if (!FDropping) {
        Decode({}, true);
        Show();
    }
    FSequences.Reset();
    FStretch.Reset();
    FShown = 0;
    FStale = false;
    FPending = 0;
    FLineBegun = FAfterCr = FDropping = false;
    FLineEnd = FLines.size();
    return TakeLines();
}

void TOutputChunker::DropLine() noexcept
{
    // A line of which nothing has come yet is not dropped: after a Clear of the log, it may show.
    if (!FLineBegun && FOpen.empty() && FPending == 0 && FStretch.Kept() == 0 && !FStale)
        return;
    FLines.resize(FLineEnd);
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
    FLineEnd = FLines.size();
    FLineBegun = FAfterCr = false;
}
