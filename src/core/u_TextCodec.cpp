#include "u_TextCodec.h"

#include <windows.h>

#include <algorithm>

namespace {

std::wstring Decoded(UINT codePage, std::string_view text)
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
    return Decoded(CP_UTF8, text);
}

void TLineDecoder::Reset() noexcept
{
    FKind = TKind::Ascii;
    FText.clear();
    FDecodedBytes = 0;
}

size_t TLineDecoder::Decode(std::string_view line, bool ended)
{
    const size_t before = FText.size();
    const std::string_view rest = line.substr(FDecodedBytes);
    if (FKind != TKind::Ansi) {
        const size_t valid = ValidUtf8Up(rest);
        if (valid != std::string_view::npos && (!ended || valid == rest.size())) {
            const std::string_view whole = rest.substr(0, valid);
            if (IsAscii(whole)) {
                FText += WidenAscii(whole);
            } else {
                FText += FromUtf8(whole);
                FKind = TKind::Utf8;
            }
            FDecodedBytes += valid;
            return before;
        }
        if (FKind == TKind::Utf8) {
            // Not UTF-8 after all: the line's earlier characters are read anew.
            std::wstring earlier = std::move(FText);
            FText.clear();
            FDecodedBytes = 0;
            FKind = TKind::Ansi;
            DecodeAnsi(line, ended);
            return static_cast<size_t>(
                std::mismatch(earlier.begin(), earlier.end(), FText.begin(), FText.end()).first - earlier.begin());
        }
        // ASCII reads the same in every ANSI code page: only what follows is decoded.
        FKind = TKind::Ansi;
    }
    DecodeAnsi(rest, ended);
    return before;
}

void TLineDecoder::DecodeAnsi(std::string_view rest, bool ended)
{
    size_t whole = 0;
    while (whole < rest.size())
        whole += IsDBCSLeadByteEx(FAnsiCodePage, static_cast<BYTE>(rest[whole])) ? 2 : 1;
    if (whole > rest.size())
        whole = ended ? rest.size() : whole - 2;
    FText += Decoded(FAnsiCodePage, rest.substr(0, whole));
    FDecodedBytes += whole;
}
