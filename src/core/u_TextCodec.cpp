#include "u_TextCodec.h"

#include <windows.h>

#include <algorithm>

namespace {

std::wstring Decode(UINT codePage, std::string_view text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that begins with lead, and the range its second byte must lie in
// (which rules out overlong forms, surrogates and code points past U+10FFFF); 0 for no lead byte.
struct TSequence {
    size_t Length;
    unsigned char SecondLow;
    unsigned char SecondHigh;
};

TSequence SequenceOf(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Checks text as UTF-8. Gives the offset where a sequence that runs past the end begins (the text's
// size when none does), or npos when the text is not UTF-8.
size_t ValidUtf8Up(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const TSequence sequence = SequenceOf(lead);
        if (sequence.Length == 0)
            return std::string_view::npos;
        for (size_t k = 1; k < sequence.Length; ++k) {
            if (i + k == text.size())
                return i;
            const auto byte = static_cast<unsigned char>(text[i + k]);
            const bool fits = k == 1 ? byte >= sequence.SecondLow && byte <= sequence.SecondHigh : IsContinuation(byte);
            if (!fits)
                return std::string_view::npos;
        }
        i += sequence.Length;
    }
    return text.size();
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::wstring WidenAscii(std::string_view text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

std::wstring FromUtf8(std::string_view text)
{
    return Decode(CP_UTF8, text);
}

std::wstring FromToolOutput(std::string_view text, unsigned ansiCodePage)
{
    if (IsAscii(text))
        return WidenAscii(text);
    std::wstring result;
    result.reserve(text.size());
    for (size_t start = 0; start < text.size();) {
        const size_t lineFeed = text.find('\n', start);
        const size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
        const std::string_view line = text.substr(start, end - start);
        if (IsAscii(line))
            result += WidenAscii(line);
        else if (ValidUtf8Up(line) == line.size())
            result += FromUtf8(line);
        else
            result += Decode(ansiCodePage, line);
        start = end;
    }
    return result;
}

size_t IncompleteCharacterTail(std::string_view text, unsigned ansiCodePage)
{
    if (const size_t cut = ValidUtf8Up(text); cut != std::string_view::npos)
        return text.size() - cut;
    size_t i = 0;
    while (i < text.size())
        i += IsDBCSLeadByteEx(ansiCodePage, static_cast<BYTE>(text[i])) ? 2 : 1;
    return i > text.size() ? 1 : 0;
}
