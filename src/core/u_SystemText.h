#pragma once

#include <string>
#include <string_view>

// The platform's message for a system error code, without its trailing blanks and full stops, with
// subject in place of its first insert (%1, the file or program it speaks of). "(error N)" where the
// platform has no message for the code: N in decimal, or in hex ("0x800401F0") past 16 bits.
std::wstring SystemErrorText(unsigned long errorCode, std::wstring_view subject = {});
