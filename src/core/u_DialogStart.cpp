#include "u_DialogStart.h"

#include "u_FieldPath.h"
#include "u_FileSystem.h"
#include "u_PathCombine.h"

namespace {

// The folder that holds path, or empty above a root ("X:\", "\\server\share\").
std::wstring ParentFolder(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L'\\');
    if (path.ends_with(L'\\') || cut == std::wstring::npos || cut < 2)
        return {};
    std::wstring parent = path.substr(0, cut);
    if (parent.size() == 2 && parent[1] == L':')
        parent += L'\\';
    return parent;
}

std::wstring NearestExistingFolder(std::wstring folder)
{
    while (!folder.empty() && !FolderExists(folder))
        folder = ParentFolder(folder);
    return folder;
}

} // namespace

TDialogStart FileDialogStart(const std::wstring& baseFolder, const std::wstring& text)
{
    const std::wstring typed = FieldPath(text);
    if (typed.empty())
        return {};
    const std::wstring path = CombinePath(baseFolder, typed);
    if (typed.ends_with(L'\\') || typed.ends_with(L':') || FolderExists(path))
        return {NearestExistingFolder(path), {}};
    return {NearestExistingFolder(ParentFolder(path)), path.substr(path.find_last_of(L'\\') + 1)};
}

TDialogStart FolderDialogStart(const std::wstring& baseFolder, const std::wstring& text)
{
    const std::wstring typed = FieldPath(text);
    if (typed.empty())
        return {};
    return {NearestExistingFolder(CombinePath(baseFolder, typed)), {}};
}
