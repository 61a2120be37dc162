#include "u_FileSystem.h"

#include "u_Handle.h"

#include <windows.h>

namespace {

DWORD Attributes(const std::wstring& path)
{
    // The plain form keeps the platform's own handling of trailing dots and blanks,
    // which the packer tool will see too; only paths it can't take go the long way.
    return GetFileAttributesW(path.size() < MAX_PATH ? path.c_str() : ExtendedLengthPath(path).c_str());
}

// A device answers for attributes as a file does: only a handle tells a file on a disk from it.
bool IsDiskFile(const std::wstring& path)
{
    const THandle file(CreateFileW(path.size() < MAX_PATH ? path.c_str() : ExtendedLengthPath(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
