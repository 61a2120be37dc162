#include "u_ColourRuns.h"

#include <vector>

size_t TColourRuns::FirstFrom(size_t offset) const noexcept
{
    size_t low = 0;
    size_t high = FSize;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if ((*this)[middle].Start < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

TColours TColourRuns::At(size_t offset, size_t& next) const noexcept
{
    const size_t after = FirstFrom(offset + 1);
    next = after < FSize ? (*this)[after].Start : static_cast<size_t>(-1);
    return after > 0 ? (*this)[after - 1].Colours : TColours{};
}

void TColourRuns::Replace(size_t from, size_t oldEnd, size_t newEnd, size_t textEnd, TColours colours)
{
    if (FSize == 0 && colours == TColours{})
        return;
    if (from == textEnd) {
        // Text appended, by far the most common: a run where its colours differ from the last.
        if (colours != FLast)
            PushBack(from, colours);
        return;
    }
    // The runs from `from` on lie on the line being written, the text's last: few, and moved here.
    const size_t first = FirstFrom(from);
    size_t ignored = 0;
    const TColours after = At(oldEnd, ignored);
    std::vector<TRun> moved;
    for (size_t i = first; i < FSize; ++i)
        if ((*this)[i].Start > oldEnd)
            moved.push_back((*this)[i]);
    FSize = first;
    FLast = FSize > 0 ? (*this)[FSize - 1].Colours : TColours{};
    if (newEnd > from)
        PushBack(from, colours);
    if (oldEnd < textEnd)
        PushBack(newEnd, after);
    for (const TRun& run : moved)
        PushBack(run.Start - oldEnd + newEnd, run.Colours);
}

void TColourRuns::PushBack(size_t start, TColours colours)
{
    if (FSize > 0 && (*this)[FSize - 1].Start == start) {
        --FSize;
        FLast = FSize > 0 ? (*this)[FSize - 1].Colours : TColours{};
    }
    if (FLast == colours)
        return;
    const size_t block = FSize >> BlockShift;
    if (block == FBlocks.size())
        FBlocks.push_back(std::make_unique_for_overwrite<TRun[]>(BlockMask + 1));
    Run(FSize) = {static_cast<std::uint32_t>(start), colours};
    ++FSize;
    FLast = colours;
}
