/*
 * Normalises line breaks in two passes, folding first, so that breaks the second pass widens are
 * not folded.
 */
#include "u_LogText.h"

std::wstring FoldLogText(std::wstring_view text)
{
    std::wstring folded;
    folded.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size();) {
        // Three CR LF in a row leave two: the first four characters fold, and the last pair is
        // copied.
        if (text.substr(i, 4) == L"\r\n\r\n") {
            folded += L"\r\n";
            i += 4;
        } else {
            folded += text[i++];
        }
    }

    std::wstring log;
    log.reserve(folded.size() + 2);
    for (size_t i = 0; i < folded.size(); ++i) {
        const wchar_t c = folded[i];
        if (c == L'\r') {
            log += L"\r\n";
            if (i + 1 < folded.size() && folded[i + 1] == L'\n')
                ++i;
        } else if (c == L'\n') {
            log += L"\r\n";
        } else {
            log += c;
        }
    }
    return log;
}
