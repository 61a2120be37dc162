#pragma once

#include <cstddef>
#include <string_view>

// Text kept as lines, read without copying: what search and saving need of the log.
class ITextLines {
public:
    // At least one: empty text is one empty line.
    virtual size_t LineCount() const = 0;
    // A line's characters, without its line break; valid until the text changes.
    virtual std::wstring_view LineText(size_t index) const = 0;

protected:
    ~ITextLines() = default;
};
