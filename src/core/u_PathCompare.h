#pragma once

#include <string>

// Whether path is folder itself or lies anywhere below it, both resolved as the packer tool's
// arguments are. Letters compare as the file system compares names, without regard to case; a
// "\\?\" or "\\.\" form of a drive or UNC path is the same path as the plain one. folder ends in "\".
bool IsInFolder(const std::wstring& path, const std::wstring& folder);
