#pragma once

#include <string>

// Existence tests on absolute paths, long ones included. A file is a regular file on a disk, never a
// device.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);

// The "\\?\" form of an absolute path, which the file system takes at any length.
std::wstring ExtendedLengthPath(const std::wstring& path);
