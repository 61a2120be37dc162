/*
 * Adds line starts to the table, making a block only when the index reaches one not yet there;
 * after Clear, old blocks are refilled.
 */
#include "u_LineStarts.h"

TLineStarts::TLineStarts()
{
    FBlocks.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(BlockSize));
    FBlocks[0][0] = 0;
}

void TLineStarts::push_back(size_t offset)
{
    const size_t block = FSize >> BlockShift;
    if (block == FBlocks.size())
        FBlocks.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(BlockSize));
    FBlocks[block][FSize & BlockMask] = static_cast<std::uint32_t>(offset);
    ++FSize;
}
