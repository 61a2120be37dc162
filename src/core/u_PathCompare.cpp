#include "u_PathCompare.h"

#include "u_FileSystem.h"
#include "u_Owned.h"

#include <windows.h>

#include <optional>
#include <vector>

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

bool IsInFolderBySpelling(const std::wstring& path, const std::wstring& folder)
{
    std::wstring inner = PlainForm(path);
    if (!inner.ends_with(L'\\'))
        inner += L'\\';
    const std::wstring outer = PlainForm(folder);
    return inner.size() >= outer.size() &&
           CompareStringOrdinal(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                                static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
}

// How much of path its root takes: "C:\", "\\server\share\", or either after "\\?\" or "\\.\"
// ("\\?\UNC\server\share\"); 0 where it has none of these.
size_t RootLength(const std::wstring& path)
{
    size_t start = 0;
    int parts = 2;
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
        start = 4;
        if (path.size() >= 8 && CompareStringOrdinal(path.c_str() + 4, 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL)
            start = 8;
        else
            parts = 0;
    } else if (path.starts_with(L"\\\\")) {
        start = 2;
    } else {
        parts = 0;
    }
    if (parts == 0)
        return path.size() >= start + 3 && path[start + 1] == L':' && path[start + 2] == L'\\' ? start + 3 : 0;
    size_t end = start;
    for (int part = 0; part < parts; ++part) {
        end = path.find(L'\\', end);
        if (end == std::wstring::npos)
            return 0;
        ++end;
    }
    return end;
}

// Whether path, or a folder above it up to its root, is the folder of that identity. Gives the
// first of them that exists, empty where none does.
bool OnPathTo(const std::wstring& path, const TFileIdentity& folder, std::wstring& nearestExisting)
{
    const size_t root = RootLength(path);
    std::wstring current = path;
    for (;;) {
        if (const std::optional<TFileIdentity> identity = FileIdentity(current)) {
            if (nearestExisting.empty())
                nearestExisting = current;
            if (*identity == folder)
                return true;
        }
        const size_t end = current.ends_with(L'\\') ? current.size() - 1 : current.size();
        if (end <= root || end == 0)
            return false;
        const size_t slash = current.find_last_of(L'\\', end - 1);
        if (slash == std::wstring::npos || slash + 1 < root)
            return false;
        current.resize(slash + 1);
    }
}

struct TFindTraits {
    using TValue = HANDLE;
    static TValue Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsOpen(TValue handle) noexcept { return handle != INVALID_HANDLE_VALUE; }
    static void Close(TValue handle) noexcept { FindClose(handle); }
};

using TFind = TOwned<TFindTraits>;

// Whether a file of that identity lies anywhere below folder (ending in "\"). Walked name by name:
// not every system lists a file's other names. Links to other folders are not followed, as they
// could lead back up.
bool HoldsFile(const std::wstring& folder, const TFileIdentity& file)
{
    std::vector<std::wstring> pending{folder};
    while (!pending.empty()) {
        const std::wstring current = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW entry{};
        const TFind find(FindFirstFileExW(ExtendedLengthPath(current + L'*').c_str(), FindExInfoBasic, &entry,
                                          FindExSearchNameMatch, nullptr, 0));
        if (!find.IsOpen())
            continue;
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                    pending.push_back(current + name + L'\\');
            } else if (FileIdentity(current + name) == file) {
                return true;
            }
        } while (FindNextFileW(find.Get(), &entry));
    }
    return false;
}

} // namespace

bool IsInFolder(const std::wstring& path, const std::wstring& folder)
{
    if (IsInFolderBySpelling(path, folder))
        return true;
    const std::optional<TFileIdentity> outer = FileIdentity(folder);
    if (!outer)
        return false;
    // By the path as spelt: a short name, trailing dots, a junction or a mapped drive on the way up.
    std::wstring nearest;
    if (OnPathTo(path, *outer, nearest))
        return true;
    // By where the nearest existing folder really is: a junction below the folder leads into it.
    const std::wstring real = nearest.empty() ? std::wstring() : FinalPath(nearest);
    std::wstring unused;
    if (!real.empty() && OnPathTo(real, *outer, unused))
        return true;
    // A file by a hard link is every other name it has too: writing it writes them all.
    if (LinkCount(path) < 2)
        return false;
    const std::optional<TFileIdentity> file = FileIdentity(path);
    return file && HoldsFile(folder, *file);
}
