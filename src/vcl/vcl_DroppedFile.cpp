#include "vcl_DroppedFile.h"

#include <shlobj.h>

#include <cstring>

namespace {

// Holds a global memory block locked while it is read.
class TGlobalLock {
public:
    explicit TGlobalLock(HGLOBAL memory) noexcept : FMemory(memory), FData(GlobalLock(memory)) {}
    ~TGlobalLock()
    {
        if (FData)
            GlobalUnlock(FMemory);
    }
    TGlobalLock(const TGlobalLock&) = delete;
    TGlobalLock& operator=(const TGlobalLock&) = delete;

    const unsigned char* Data() const noexcept { return static_cast<const unsigned char*>(FData); }

private:
    HGLOBAL FMemory;
    void* FData;
};

// The first of the NUL-ended paths in bytes, read as characters of type TChar; nothing where none
// ends inside them, or the first is empty.
template <typename TChar>
std::optional<std::basic_string<TChar>> FirstPath(const unsigned char* bytes, size_t size)
{
    std::basic_string<TChar> path;
    for (size_t at = 0; at + sizeof(TChar) <= size; at += sizeof(TChar)) {
        TChar c{};
        std::memcpy(&c, bytes + at, sizeof(c));
        if (c == 0)
            return path.empty() ? std::nullopt : std::optional(path);
        path += c;
    }
    return std::nullopt;
}

} // namespace

std::optional<TDroppedFile> TakeDroppedFile(HDROP drop)
{
    // GlobalSize and GlobalLock check their handle, and answer 0 for one that names no memory here.
    const SIZE_T size = GlobalSize(drop);
    if (size < sizeof(DROPFILES))
        return std::nullopt;
    std::optional<TDroppedFile> dropped;
    {
        const TGlobalLock locked(drop);
        // A drop is movable global memory. A fixed block is its own address, as is a block of a heap
        // that GlobalSize takes too: DragFinish would free memory still in use.
        if (!locked.Data() || locked.Data() == static_cast<const void*>(drop) || GlobalHandle(locked.Data()) != drop)
            return std::nullopt;
        DROPFILES header{};
        std::memcpy(&header, locked.Data(), sizeof(header));
        if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size)
            return std::nullopt;
        const unsigned char* const files = locked.Data() + header.pFiles;
        const size_t filesSize = size - header.pFiles;
        std::wstring path;
        if (header.fWide) {
            const auto wide = FirstPath<wchar_t>(files, filesSize);
            if (!wide)
                return std::nullopt;
            path = *wide;
        } else {
            const auto narrow = FirstPath<char>(files, filesSize);
            if (!narrow)
                return std::nullopt;
            const int length = MultiByteToWideChar(CP_ACP, 0, narrow->data(), static_cast<int>(narrow->size()),
                                                   nullptr, 0);
            path.resize(static_cast<size_t>(length));
            MultiByteToWideChar(CP_ACP, 0, narrow->data(), static_cast<int>(narrow->size()), path.data(), length);
        }
        dropped = TDroppedFile{header.pt, !header.fNC, std::move(path)};
    }
    DragFinish(drop);
    return dropped;
}
