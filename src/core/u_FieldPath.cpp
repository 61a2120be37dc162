#include "u_FieldPath.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Control characters and every character that Unicode counts as white space: a no-break space at
// either end is as invisible as a blank.
bool IsSpace(char32_t c)
{
    return c <= U' ' || c == U'\u0085' || c == U'\u00a0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200a') ||
           c == U'\u2028' || c == U'\u2029' || c == U'\u202f' || c == U'\u205f' || c == U'\u3000';
}

// Unicode's format characters (general category Cf): zero-width spaces and joiners, direction
// marks and overrides, the byte order mark, the soft hyphen, tags. They show as nothing, or as
// nothing at a path's end, yet the file system takes them as part of a name.
bool IsFormat(char32_t c)
{
    static constexpr std::array<std::pair<char32_t, char32_t>, 21> Ranges{{
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    }};
    return std::any_of(Ranges.begin(), Ranges.end(),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

bool IsInvisible(char32_t c)
{
    return IsSpace(c) || IsFormat(c);
}

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

char32_t Pair(wchar_t high, wchar_t low)
{
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

// Invisible characters at either end go, a character beyond the Basic Multilingual Plane taken whole.
std::wstring Trim(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last) {
        const bool pair = first + 1 < last && IsHighSurrogate(text[first]) && IsLowSurrogate(text[first + 1]);
        if (!IsInvisible(pair ? Pair(text[first], text[first + 1]) : text[first]))
            break;
        first += pair ? 2 : 1;
    }
    while (first < last) {
        const bool pair = last - first >= 2 && IsLowSurrogate(text[last - 1]) && IsHighSurrogate(text[last - 2]);
        if (!IsInvisible(pair ? Pair(text[last - 2], text[last - 1]) : text[last - 1]))
            break;
        last -= pair ? 2 : 1;
    }
    return text.substr(first, last - first);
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
