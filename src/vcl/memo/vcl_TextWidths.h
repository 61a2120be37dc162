#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

// Where a font puts the characters of a line, as GDI lays them out: each character's advance width,
// and tabs expanded to stops every 8 average character widths, as TabbedTextOut, DrawText and the
// edit box do. The widths are asked of the font a block of characters at a time, when first needed,
// so that measuring a line costs no call into GDI.
class TTextWidths {
public:
    // Forgets what was measured; later widths are those of the font as selected into the window's DC.
    void Reset(HWND window, HFONT font, int averageCharWidth);

    // The x at which text ends when it starts at x, both counted from the tab origin.
    int Extend(int x, std::wstring_view text);
    int Width(std::wstring_view text) { return Extend(0, text); }
    // Goes over the characters of text that, starting at x, end at or before limit: gives their count,
    // and moves x to where the next one starts.
    size_t Skip(std::wstring_view text, int& x, int limit);
    // The boundary between characters nearest to x.
    size_t ColumnAt(std::wstring_view text, int x);
    // The character that x falls on; the text's length past its end.
    size_t CharacterAt(std::wstring_view text, int x);

private:
    int Advance(int x, wchar_t c);
    void LoadBlock(size_t first);

    HWND FWindow = nullptr;
    HFONT FFont = nullptr;
    int FTabWidth = 48;
    std::vector<int> FWidths; // one per UTF-16 unit; -1 where not yet asked
};
