#include "u_FieldPath.h"

#include <algorithm>

namespace {

// Control characters and every character that Unicode counts as white space: a no-break space at
// either end is as invisible as a blank.
bool IsSpace(wchar_t c)
{
    return c <= L' ' || c == L'\u0085' || c == L'\u00a0' || c == L'\u1680' || (c >= L'\u2000' && c <= L'\u200a') ||
           c == L'\u2028' || c == L'\u2029' || c == L'\u202f' || c == L'\u205f' || c == L'\u3000';
}

std::wstring Trim(const std::wstring& text)
{
    const auto isPath = [](wchar_t c) { return !IsSpace(c); };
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
