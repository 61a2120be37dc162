#include "vcl_NotifyHeader.h"

namespace {

// Whether size bytes from address are committed memory of this process that may be read.
bool Readable(const void* address, size_t size) noexcept
{
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(address, &region, sizeof(region)) != sizeof(region) || region.State != MEM_COMMIT ||
        (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
        return false;
    const auto start = reinterpret_cast<UINT_PTR>(address);
    const UINT_PTR end = reinterpret_cast<UINT_PTR>(region.BaseAddress) + region.RegionSize;
    return start <= end && end - start >= size;
}

} // namespace

const NMHDR* NotifyHeader(LPARAM lParam) noexcept
{
    // Our controls notify from this thread. Whether the message came in a send from another thread
    // says nothing: a control notifies within the message it is handling, and that may have been sent
    // by another process (a click of an automation tool).
    if (lParam == 0)
        return nullptr;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!Readable(header, sizeof(*header)) || !IsWindow(header->hwndFrom) ||
        GetWindowThreadProcessId(header->hwndFrom, nullptr) != GetCurrentThreadId())
        return nullptr;
    return header;
}
