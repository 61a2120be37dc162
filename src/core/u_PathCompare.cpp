#include "u_PathCompare.h"

#include <windows.h>

namespace {

// The plain form of a path: "\\?\C:\x" and "\\.\C:\x" are "C:\x", "\\?\UNC\host\share" is
// "\\host\share".
std::wstring PlainForm(const std::wstring& path)
{
    if (path.size() < 4 || !path.starts_with(L"\\\\") || (path[2] != L'?' && path[2] != L'.') || path[3] != L'\\')
        return path;
    std::wstring rest = path.substr(4);
    if (rest.size() >= 4 && CompareStringOrdinal(rest.c_str(), 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL)
        return L"\\\\" + rest.substr(4);
    return rest;
}

} // namespace

bool IsInFolder(const std::wstring& path, const std::wstring& folder)
{
    std::wstring inner = PlainForm(path);
    if (!inner.ends_with(L'\\'))
        inner += L'\\';
    const std::wstring outer = PlainForm(folder);
    return inner.size() >= outer.size() &&
           CompareStringOrdinal(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                                static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
}
