#include "FailingAllocation.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> FailFrom{static_cast<size_t>(-1)};
std::atomic<DWORD> Thread{0};
std::atomic<bool> OnThisThread{false};
std::atomic<size_t> FailedCount{0};

bool ShouldFail(size_t size) noexcept
{
    if (size < FailFrom.load())
        return false;
    const bool here = GetCurrentThreadId() == Thread.load();
    if (here != OnThisThread.load())
        return false;
    ++FailedCount;
    return true;
}

// The replaced operator new and delete are where memory is managed by hand: malloc and free are all
// they have beneath them.
// NOLINTBEGIN(cppcoreguidelines-no-malloc)
void* Allocate(size_t size)
{
    if (ShouldFail(size))
        throw std::bad_alloc();
    if (void* const memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) noexcept
{
    if (ShouldFail(size))
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
// NOLINTEND(cppcoreguidelines-no-malloc)

} // namespace

TFailingAllocations::TFailingAllocations(size_t size, TThreads threads)
{
    Thread = GetCurrentThreadId();
    OnThisThread = threads == TThreads::This;
    FailFrom = size;
}

TFailingAllocations::~TFailingAllocations()
{
    FailFrom = static_cast<size_t>(-1);
}

size_t TFailingAllocations::Failed()
{
    return FailedCount.load();
}

// NOLINTBEGIN(cppcoreguidelines-no-malloc)
void* operator new(size_t size)
{
    return Allocate(size);
}

void* operator new[](size_t size)
{
    return Allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
// NOLINTEND(cppcoreguidelines-no-malloc)
