#include "ConsoleOracle.h"

void TConsoleOracle::Append(std::wstring_view text)
{
    for (const wchar_t c : text) {
        if (c == L'\r') {
            FPendingCr = true;
        } else if (c == L'\n') {
            FPendingCr = false;
            FText += L"\r\n";
        } else {
            if (FPendingCr) {
                const size_t lineBreak = FText.rfind(L"\r\n");
                FText.resize(lineBreak == std::wstring::npos ? 0 : lineBreak + 2);
                FPendingCr = false;
            }
            FText += c;
        }
    }
}
