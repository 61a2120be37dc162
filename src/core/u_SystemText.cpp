#include "u_SystemText.h"

#include "u_HexDigits.h"

#include <windows.h>

#include <iterator>

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A Win32 error code in decimal, as the system's tools show it; an HRESULT (or any code past the
// 16 bits of Win32 codes) in hex, where its facility and severity can be read.
std::wstring CodeText(unsigned long errorCode)
{
    if (errorCode <= 0xFFFF)
        return std::to_wstring(errorCode);
    return L"0x" + HexDigits(errorCode, 8);
}

} // namespace

std::wstring SystemErrorText(unsigned long errorCode, std::wstring_view subject)
{
    wchar_t buffer[256];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        errorCode, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0)
        return L"(error " + CodeText(errorCode) + L")";

    // Inserts are filled here rather than by FormatMessage, which reads past its arguments when a
    // message has more inserts than it is given.
    const std::wstring_view message(buffer, length);
    std::wstring text;
    for (size_t i = 0; i < message.size(); ++i) {
        if (!subject.empty() && message.substr(i, 2) == L"%1" && (i + 2 == message.size() || !IsDigit(message[i + 2]))) {
            text += subject;
            ++i;
        } else {
            text += message[i];
        }
    }
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.'))
        text.pop_back();
    return text;
}
