#include "u_TextBuffer.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Committed a step at a time: few calls into the system, and little committed beyond the text.
constexpr size_t CommitStep = 512 * 1024;

} // namespace

TTextBuffer::~TTextBuffer()
{
    if (FData)
        VirtualFree(FData, 0, MEM_RELEASE);
}

TTextBuffer::TTextBuffer(TTextBuffer&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
      FCommitted(std::exchange(other.FCommitted, 0)), FReserved(std::exchange(other.FReserved, 0)),
      FCeiling(other.FCeiling)
{
}

TTextBuffer& TTextBuffer::operator=(TTextBuffer&& other) noexcept
{
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    std::swap(FCommitted, other.FCommitted);
    std::swap(FReserved, other.FReserved);
    std::swap(FCeiling, other.FCeiling);
    return *this;
}

void TTextBuffer::Reserve(size_t capacity)
{
    if (capacity <= FReserved)
        return;
    if (capacity > static_cast<size_t>(-1) / sizeof(wchar_t))
        throw std::bad_alloc();
    auto* const data = static_cast<wchar_t*>(VirtualAlloc(nullptr, capacity * sizeof(wchar_t), MEM_RESERVE,
                                                         PAGE_READWRITE));
    if (!data)
        throw std::bad_alloc();
    // Where the new room cannot be committed, the text stays as it was, in its old room.
    wchar_t* const old = std::exchange(FData, data);
    const size_t oldReserved = std::exchange(FReserved, capacity);
    const size_t oldCommitted = std::exchange(FCommitted, 0);
    try {
        Commit(FSize);
    } catch (...) {
        VirtualFree(data, 0, MEM_RELEASE);
        FData = old;
        FReserved = oldReserved;
        FCommitted = oldCommitted;
        throw;
    }
    if (old) {
        std::copy_n(old, FSize, data);
        VirtualFree(old, 0, MEM_RELEASE);
    }
}

void TTextBuffer::Commit(size_t characters)
{
    if (characters <= FCommitted)
        return;
    const size_t wanted = std::min(FReserved, (characters + CommitStep - 1) / CommitStep * CommitStep);
    const void* const committed =
        VirtualAlloc(FData + FCommitted, (wanted - FCommitted) * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE);
    if (!committed)
        throw std::bad_alloc();
    FCommitted = wanted;
    // cppcheck-suppress memleak ; committing within the reservation allocates nothing: its release frees it
}

void TTextBuffer::Grow(size_t characters)
{
    if (characters > FReserved)
        Reserve(std::max(characters, std::min(FCeiling, 2 * FReserved)));
}

void TTextBuffer::Append(std::wstring_view text)
{
    const size_t size = FSize + text.size();
    Grow(size);
    Commit(size);
    std::copy(text.begin(), text.end(), FData + FSize);
    FSize = size;
}

void TTextBuffer::Truncate(size_t count) noexcept
{
    FSize = std::min(FSize, count);
}
