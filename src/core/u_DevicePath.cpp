#include "u_DevicePath.h"

#include <array>

namespace {

wchar_t Upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameLetters(std::wstring_view text, std::wstring_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != upper[i])
            return false;
    return true;
}

bool IsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsReservedName(std::wstring_view name)
{
    static constexpr std::array<std::wstring_view, 4> Plain{L"CON", L"PRN", L"AUX", L"NUL"};
    for (const std::wstring_view reserved : Plain)
        if (SameLetters(name, reserved))
            return true;
    return name.size() == 4 && (SameLetters(name.substr(0, 3), L"COM") || SameLetters(name.substr(0, 3), L"LPT")) &&
           name[3] >= L'1' && name[3] <= L'9';
}

// The last part as the system reads it for a device: trailing dots, blanks and colons go, then
// everything from the first dot or colon, then the blanks before it.
std::wstring_view DeviceStem(std::wstring_view path)
{
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.remove_suffix(1);
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    if (name.size() >= 2 && name[1] == L':' && IsLetter(name[0]))
        name.remove_prefix(2);
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ' || name.back() == L':'))
        name.remove_suffix(1);
    name = name.substr(0, name.find_first_of(L".:"));
    while (!name.empty() && name.back() == L' ')
        name.remove_suffix(1);
    return name;
}

// Past "\\.\" or "\\?\", a file or a folder lies only on a drive ("C:\"), a UNC share or a volume.
bool NamesDeviceNamespace(std::wstring_view path)
{
    if (path.size() < 4 || path[0] != L'\\' || path[1] != L'\\' || (path[2] != L'.' && path[2] != L'?') ||
        path[3] != L'\\')
        return false;
    const std::wstring_view rest = path.substr(4);
    const bool drive = rest.size() >= 3 && IsLetter(rest[0]) && rest[1] == L':' && rest[2] == L'\\';
    const bool unc = rest.size() >= 4 && SameLetters(rest.substr(0, 4), L"UNC\\");
    // "Volume{guid}" alone is the volume itself; only a name below "Volume{guid}\" is a file or folder.
    const size_t close = rest.find(L"}\\");
    const bool volume = rest.size() >= 7 && SameLetters(rest.substr(0, 7), L"VOLUME{") &&
                        close != std::wstring_view::npos && close + 2 < rest.size();
    return !drive && !unc && !volume;
}

} // namespace

bool NamesDevice(std::wstring_view path)
{
    return NamesDeviceNamespace(path) || IsReservedName(DeviceStem(path));
}
