#include "u_FileSystem.h"

#include "u_Handle.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

DWORD Attributes(const std::wstring& path)
{
    // The plain form keeps the platform's own handling of trailing dots and blanks,
    // which the packer tool will see too; only paths it can't take go the long way.
    return GetFileAttributesW(path.size() < MAX_PATH ? path.c_str() : ExtendedLengthPath(path).c_str());
}

// A handle that reads nothing and lets everyone else read, write and delete: a folder opens too.
THandle OpenForFacts(const std::wstring& path)
{
    return THandle(CreateFileW(path.size() < MAX_PATH ? path.c_str() : ExtendedLengthPath(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A device answers for attributes as a file does: only a handle tells a file on a disk from it.
bool IsDiskFile(const std::wstring& path)
{
    const THandle file = OpenForFacts(path);
    return file.IsOpen() && GetFileType(file.Get()) == FILE_TYPE_DISK;
}

} // namespace

std::wstring ExtendedLengthPath(const std::wstring& path)
{
    if (path.starts_with(L"\\\\?\\"))
        return path;
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsDiskFile(path);
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<TFileIdentity> FileIdentity(const std::wstring& path)
{
    const THandle file = OpenForFacts(path);
    if (!file.IsOpen() || GetFileType(file.Get()) != FILE_TYPE_DISK)
        return std::nullopt;
    TFileIdentity identity;
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(file.Get(), FileIdInfo, &id, sizeof(id))) {
        identity.Volume = id.VolumeSerialNumber;
        static_assert(sizeof(id.FileId) == sizeof(identity.Id));
        std::memcpy(identity.Id.data(), &id.FileId, sizeof(identity.Id));
        return identity;
    }
    // File systems and systems older than the 128-bit IDs give the volume's serial and a 64-bit index.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info))
        return std::nullopt;
    identity.Volume = info.dwVolumeSerialNumber;
    const unsigned long long index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    std::memcpy(identity.Id.data(), &index, sizeof(index));
    return identity;
}

std::wstring FinalPath(const std::wstring& path)
{
    const THandle file = OpenForFacts(path);
    if (!file.IsOpen())
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

unsigned long LinkCount(const std::wstring& path)
{
    const THandle file = OpenForFacts(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || GetFileType(file.Get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return 0;
    return info.nNumberOfLinks;
}
