#pragma once

#include <string>

// The last "digits" hexadecimal digits of value, upper case, with leading zeros.
std::wstring HexDigits(unsigned long long value, int digits);
