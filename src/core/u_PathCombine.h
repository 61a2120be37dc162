#pragma once

#include <string>

// Joins path to baseFolder as the Windows shell does, with no length limit:
// a path with a drive letter or a UNC path stands alone, a path that begins with a single "\"
// starts at the root of baseFolder's drive, any other path is appended to baseFolder.
// "." and ".." segments are resolved away, never above the root. A "\\?\" path is literal: it
// stands as it is, "." and ".." included. baseFolder must be absolute.
// The result ends in "\" only when it is a root.
std::wstring CombinePath(const std::wstring& baseFolder, const std::wstring& path);
