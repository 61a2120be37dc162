#include "LogText.h"

void TLogText::Append(std::wstring_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' || (i + 1 < text.size() && text[i + 1] == L'\n')) {
            FText += text[i];
            continue;
        }
        const size_t lineBreak = FText.rfind(L"\r\n");
        FText.resize(lineBreak == std::wstring::npos ? 0 : lineBreak + 2);
    }
}
