#pragma once

#include "u_ConsoleColours.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The colours of a text's characters, as runs: each run's colours hold from its start to the next
// run's; before the first run, and in a text without runs, the colours are the default ones. Runs
// are kept in blocks that are allocated as they fill: a text with no colours costs nothing, and
// growing copies no run.
class TColourRuns {
public:
    struct TRun {
        std::uint32_t Start = 0;
        TColours Colours;
    };
    // The room a run takes, in characters of text: what a log counts against its limit for it.
    static constexpr size_t Room = (sizeof(TRun) + sizeof(wchar_t) - 1) / sizeof(wchar_t);

    size_t Size() const noexcept { return FSize; }
    const TRun& operator[](size_t index) const noexcept { return FBlocks[index >> BlockShift][index & BlockMask]; }
    // The colours at an offset of the text, and the offset where the next run starts (or none: -1).
    TColours At(size_t offset, size_t& next) const noexcept;
    // The characters from `from` to oldEnd (of a text that was textEnd long) were replaced by ones up
    // to newEnd, in the colours given; those after them keep theirs. Nothing before from changes.
    void Replace(size_t from, size_t oldEnd, size_t newEnd, size_t textEnd, TColours colours);
    // Drops the runs from an offset on, where the text is cut.
    void Truncate(size_t offset) noexcept
    {
        FSize = FirstFrom(offset);
        FLast = FSize > 0 ? (*this)[FSize - 1].Colours : TColours{};
    }
    // Forgets the runs; the blocks stay, for the next text to fill.
    void Clear() noexcept
    {
        FSize = 0;
        FLast = {};
    }

private:
    static constexpr size_t BlockShift = 12;
    static constexpr size_t BlockMask = (size_t{1} << BlockShift) - 1;

    TRun& Run(size_t index) noexcept { return FBlocks[index >> BlockShift][index & BlockMask]; }
    // The first run that starts at or after offset.
    size_t FirstFrom(size_t offset) const noexcept;
    void PushBack(size_t start, TColours colours);

    std::vector<std::unique_ptr<TRun[]>> FBlocks;
    size_t FSize = 0;
    // The colours of the last run, or the default ones: what text appended is compared with.
    TColours FLast;
};
