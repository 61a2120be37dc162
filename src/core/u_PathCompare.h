#pragma once

#include <string>

// Whether path is folder itself or lies anywhere below it, both resolved as the packer tool's
// arguments are. Decided by what the file system says the folders are, whatever their spelling: a
// short name, trailing dots or blanks, a link or a junction, another drive letter mapped onto the
// folder. Where path's folders don't exist yet, the nearest existing one above them counts; where
// folder doesn't exist, only the spelling counts, letters compared as the file system compares
// names, without regard to case, a "\\?\" or "\\.\" form of a drive or UNC path the same as the
// plain one. An existing file with hard links lies in folder where any of its names does. folder
// ends in "\".
bool IsInFolder(const std::wstring& path, const std::wstring& folder);
