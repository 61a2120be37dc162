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

// The bytes at the start of text that are ASCII.
size_t AsciiLength(std::string_view text)
{
    return static_cast<size_t>(
        std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
        text.begin());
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
    FBytes.clear();
    FDecoded = 0;
    FRereadable = true;
    FAsciiLead = 0;
}

size_t TLineDecoder::Decode(std::string_view bytes, bool ended, std::wstring& text)
{
    FBytes += bytes;
    size_t same = std::string_view::npos;
    if (FKind == TKind::Ansi) {
        DecodeAnsi(ended, text);
    } else {
        const std::string_view rest = std::string_view(FBytes).substr(FDecoded);
        const size_t valid = ValidUtf8Up(rest);
        if (valid != std::string_view::npos && (!ended || valid == rest.size())) {
            const std::string_view whole = rest.substr(0, valid);
            const size_t ascii = AsciiLength(whole);
            if (FKind == TKind::Ascii)
                FAsciiLead += ascii;
            if (ascii == whole.size()) {
                text += WidenAscii(whole);
            } else {
                text += FromUtf8(whole);
                FKind = TKind::Utf8;
            }
            FDecoded += valid;
        } else if (FKind == TKind::Utf8 && FRereadable) {
            // Not UTF-8 after all: the stretch's earlier characters are read anew.
            FKind = TKind::Ansi;
            FDecoded = 0;
            text.clear();
            DecodeAnsi(ended, text);
            same = FAsciiLead;
        } else {
            // ASCII reads the same in every ANSI code page, and what has shown past the bound stays:
            // only what follows is decoded.
            FKind = TKind::Ansi;
            DecodeAnsi(ended, text);
        }
    }
    // What no reading anew needs is let go.
    if (ended || FKind == TKind::Ansi || FBytes.size() > RereadBound)
        FRereadable = false;
    if (!FRereadable) {
        FBytes.erase(0, FDecoded);
        FDecoded = 0;
    }
    return same;
}

void TLineDecoder::DecodeAnsi(bool ended, std::wstring& text)
{
    const std::string_view rest = std::string_view(FBytes).substr(FDecoded);
    size_t whole = 0;
    while (whole < rest.size())
        whole += IsDBCSLeadByteEx(FAnsiCodePage, static_cast<BYTE>(rest[whole])) ? 2 : 1;
    if (whole > rest.size())
        whole = ended ? rest.size() : whole - 2;
    text += Decoded(FAnsiCodePage, rest.substr(0, whole));
    FDecoded += whole;
}
