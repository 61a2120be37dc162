#pragma once

#include <concepts>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace CaseTables {

// GoogleTest shows a case of a table by its name. A test file brings it in beside its cases' types
// (using CaseTables::PrintTo), where GoogleTest looks for it; clang-tidy sees no use of it there.
template <class T>
    requires requires(const T& c) {
        { c.Name } -> std::convertible_to<const char*>;
    }
void PrintTo(const T& c, std::ostream* out)
{
    *out << c.Name;
}

} // namespace CaseTables

// The text with each placeholder ("{temp}" and the like) replaced by its value, wherever it stands.
inline std::wstring ExpandNames(std::wstring text,
                                std::initializer_list<std::pair<std::wstring_view, std::wstring>> names)
{
    for (const auto& [name, value] : names)
        for (size_t at = text.find(name); at != std::wstring::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}
