#include "u_PathCombine.h"

#include <string_view>
#include <vector>

namespace {

bool IsUnc(std::wstring_view path)
{
    return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

bool HasDrive(std::wstring_view path)
{
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// "\\?\" before a path, which the system takes literally, or "\\.\" before one in the device namespace.
bool HasNamespacePrefix(std::wstring_view path)
{
    return IsUnc(path) && path.size() >= 4 && (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

bool IsUncInNamespace(std::wstring_view rest)
{
    return rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u') && (rest[1] == L'N' || rest[1] == L'n') &&
           (rest[2] == L'C' || rest[2] == L'c') && rest[3] == L'\\';
}

// Splits off the root: "X:\" for a drive, "\\server\share\" for UNC, and after "\\?\" or "\\.\" the
// drive or volume ("\\?\C:\") or "UNC\server\share\". The root is returned with a single "\" at its
// end; path is left with what follows it.
std::wstring TakeRoot(std::wstring_view& path)
{
    if (HasDrive(path)) {
        std::wstring root(path.substr(0, 2));
        path.remove_prefix(2);
        return root + L'\\';
    }
    if (IsUnc(path)) {
        std::wstring root(path.substr(0, 2));
        int parts = 2;
        if (HasNamespacePrefix(path)) {
            root = path.substr(0, 4);
            path.remove_prefix(4);
            if (IsUncInNamespace(path)) {
                root += path.substr(0, 4);
                path.remove_prefix(4);
            } else {
                parts = 1;
            }
        } else {
            path.remove_prefix(2);
        }
        for (int part = 0; part < parts && !path.empty(); ++part) {
            const size_t end = path.find(L'\\');
            root += path.substr(0, end);
            root += L'\\';
            path.remove_prefix(end == std::wstring_view::npos ? path.size() : end + 1);
        }
        return root;
    }
    return {};
}

std::wstring Canonicalize(std::wstring_view path)
{
    std::wstring result = TakeRoot(path);
    std::vector<std::wstring_view> segments;
    while (!path.empty()) {
        const size_t end = path.find(L'\\');
        const std::wstring_view segment = path.substr(0, end);
        path.remove_prefix(end == std::wstring_view::npos ? path.size() : end + 1);
        if (segment.empty() || segment == L".")
            continue;
        if (segment == L"..") {
            if (!segments.empty())
                segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result += L'\\';
        result += segments[i];
    }
    return result;
}

} // namespace

std::wstring CombinePath(const std::wstring& baseFolder, const std::wstring& path)
{
    if (path.starts_with(L"\\\\?\\"))
        return path;
    if (HasDrive(path) || IsUnc(path))
        return Canonicalize(path);
    if (!path.empty() && path[0] == L'\\') {
        std::wstring_view base = baseFolder;
        return Canonicalize(TakeRoot(base) + path.substr(1));
    }
    return Canonicalize(baseFolder + L'\\' + path);
}
