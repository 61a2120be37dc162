#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// A window's layout as data: one row per control, its rectangle at 96 DPI within its parent.
enum class TControlKind { PageControl, TabSheet, Label, FileNameEdit, DirectoryEdit, ComboBox, Memo, Button };

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum TControlOption : unsigned {
    coNone = 0,
    coSaveDialog = 1,       // a file-name edit whose button opens the Save dialog
    coFocusButtonFace = 2,  // the edit box turns button-face coloured while it has the focus
};

struct TControlDescription {
    TControlKind Kind;
    const wchar_t* Name;
    const wchar_t* Parent; // nullptr: the form itself
    // Caption or text; the items of a combo box, one per line; the browse text of a directory edit.
    const wchar_t* Text;
    int Left;
    int Top;
    int Width;
    int Height;
    unsigned Anchors;
    int TabOrder; // -1: no tab stop
    unsigned Options;
};

struct TFormDescription {
    const wchar_t* Caption;
    int ClientWidth;
    int ClientHeight;
    const wchar_t* FontName;
    int FontHeight; // at 96 DPI; negative for the character height, as for CreateFont
    std::span<const TControlDescription> Controls;
};

// The control identifier of a row: the same for every window made from the description.
inline int ControlId(const TFormDescription& form, std::wstring_view name)
{
    for (size_t i = 0; i < form.Controls.size(); ++i)
        if (form.Controls[i].Name == name)
            return static_cast<int>(100 + i);
    return 0;
}
