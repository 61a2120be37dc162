#include "u_FieldPath.h"

#include <algorithm>

namespace {

std::wstring Trim(const std::wstring& text)
{
    const auto isPath = [](wchar_t c) { return c > L' '; };
    const auto first = std::find_if(text.begin(), text.end(), isPath);
    const auto last = std::find_if(text.rbegin(), text.rend(), isPath).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

} // namespace

std::wstring FieldPath(const std::wstring& text)
{
    std::wstring path = Trim(text);
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = Trim(path.substr(1, path.size() - 2));
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}
