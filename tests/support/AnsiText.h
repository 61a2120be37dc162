#pragma once

#include <windows.h>

#include <string>

// Bytes read in the ANSI code page, as the log reads a line that is no UTF-8.
inline std::wstring Ansi(const std::string& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    text.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                        text.data(), static_cast<int>(text.size()))));
    return text;
}
