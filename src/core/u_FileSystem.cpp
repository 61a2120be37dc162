#include "u_FileSystem.h"

#include <windows.h>

namespace {

DWORD Attributes(const std::wstring& path)
{
    // The plain form keeps the platform's own handling of trailing dots and blanks,
    // which the packer tool will see too; only paths it can't take go the long way.
    return GetFileAttributesW(path.size() < MAX_PATH ? path.c_str() : ExtendedLengthPath(path).c_str());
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
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
