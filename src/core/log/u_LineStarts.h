#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Where each line of a text starts, as offsets of 32 bits (a log holds far fewer characters), in
// blocks of a fixed size: four bytes a line, however short its lines, and growing copies none of
// them. The first line starts at 0. Its members bear the names of the vector's that it stands for.
class TLineStarts {
public:
    static constexpr size_t MaxOffset = UINT32_MAX;

    TLineStarts();

    size_t size() const noexcept { return FSize; }
    size_t operator[](size_t line) const noexcept { return FBlocks[line >> BlockShift][line & BlockMask]; }
    size_t back() const noexcept { return (*this)[FSize - 1]; }
    // offset is at most MaxOffset.
    void push_back(size_t offset);
    // Keeps the first line only; the blocks stay, for the next text to fill.
    void Clear() noexcept { FSize = 1; }

private:
    // Blocks of 1 MiB: the heap gives each pages of its own, so that they cost what they hold.
    static constexpr size_t BlockShift = 18;
    static constexpr size_t BlockSize = size_t{1} << BlockShift;
    static constexpr size_t BlockMask = BlockSize - 1;

    std::vector<std::unique_ptr<std::uint32_t[]>> FBlocks;
    size_t FSize = 1;
};
