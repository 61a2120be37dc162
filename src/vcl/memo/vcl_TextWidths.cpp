/*
 * Measures text by adding up advance widths kept in a table with one entry per UTF-16 unit. The
 * public measuring methods all come down to Advance, which has LoadBlock fetch 256 widths from GDI
 * when it meets one not yet known. Reset has to come first, since it sizes the table that Advance
 * indexes.
 */
#include "vcl_TextWidths.h"

#include "u_Utf16.h"
#include "vcl_Handles.h"

#include <algorithm>

namespace {

constexpr size_t BlockSize = 256;
constexpr int TabStopCharacters = 8;

} // namespace

void TTextWidths::Reset(HWND window, HFONT font, int averageCharWidth)
{
    FWindow = window;
    FFont = font;
    FTabWidth = std::max(1, TabStopCharacters * averageCharWidth);
    FWidths.assign(0x10000, -1);
}

void TTextWidths::LoadBlock(size_t first)
{
    const TWindowDc dc = WindowDc(FWindow);
    const TSelectedObject font = SelectInto(dc.Get().Dc, FFont);
    // A failed call leaves widths of 0, not -1, so the block is not asked for again until Reset.
    if (!GetCharWidth32W(dc.Get().Dc, static_cast<UINT>(first), static_cast<UINT>(first + BlockSize - 1),
                         &FWidths[first]))
        std::fill_n(FWidths.begin() + static_cast<ptrdiff_t>(first), BlockSize, 0);
}

int TTextWidths::Advance(int x, wchar_t c)
{
    // A tab on a stop goes on to the next: with stops 48 apart, x of 48 and of 50 both give 96.
    if (c == L'\t')
        return (x / FTabWidth + 1) * FTabWidth;
    int& width = FWidths[c];
    if (width < 0)
        LoadBlock(c / BlockSize * BlockSize);
    return x + width;
}

int TTextWidths::Extend(int x, std::wstring_view text)
{
    for (const wchar_t c : text)
        x = Advance(x, c);
    return x;
}

size_t TTextWidths::Skip(std::wstring_view text, int& x, int limit)
{
    size_t count = 0;
    for (; count < text.size(); ++count) {
        const int next = Advance(x, text[count]);
        if (next > limit)
            break;
        x = next;
    }
    return count;
}

size_t TTextWidths::ColumnAt(std::wstring_view text, int x)
{
    // A surrogate pair is one character: no column lies between its halves.
    int left = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t next = SplitsSurrogatePair(text, i + 1) ? i + 2 : i + 1;
        const int right = Extend(left, text.substr(i, next - i));
        // For a character from 10 to 17 the middle is 14: x of 13 gives the boundary before it, 14
        // a later one.
        if (x < (left + right + 1) / 2)
            return i;
        left = right;
        i = next;
    }
    return text.size();
}

size_t TTextWidths::CharacterAt(std::wstring_view text, int x)
{
    int left = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t next = SplitsSurrogatePair(text, i + 1) ? i + 2 : i + 1;
        left = Extend(left, text.substr(i, next - i));
        if (x < left)
            return i;
        i = next;
    }
    return text.size();
}
