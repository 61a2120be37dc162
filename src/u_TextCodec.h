#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-16 and the 8-bit encodings the program meets.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
std::wstring FromAnsiCodePage(std::string_view text);
