#include "u_HexDigits.h"

std::wstring HexDigits(unsigned long long value, int digits)
{
    std::wstring text;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += L"0123456789ABCDEF"[(value >> shift) & 0xF];
    return text;
}
