#pragma once

#include <array>
#include <optional>
#include <string>

// Existence tests on absolute paths, long ones included. A file is a regular file on a disk, never a
// device.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);

// The "\\?\" form of an absolute path, which the file system takes at any length.
std::wstring ExtendedLengthPath(const std::wstring& path);

// What the file system knows a file or a folder by: its volume and its ID on it. Every spelling of one
// folder has the same: a short name, trailing dots or blanks, a link or a junction to it, another
// drive letter mapped onto it.
struct TFileIdentity {
    unsigned long long Volume = 0;
    std::array<unsigned char, 16> Id{};
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of an existing file or folder (a link or a junction followed); none where it can't be
// opened.
std::optional<TFileIdentity> FileIdentity(const std::wstring& path);

// The path that the file system gives an existing file or folder, in the "\\?\" form, with links,
// junctions, short names and mapped drives resolved; empty where it can't be opened.
std::wstring FinalPath(const std::wstring& path);

// How many names (hard links) an existing file has; 0 for a folder or where it can't be opened.
unsigned long LinkCount(const std::wstring& path);
