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
    coDefault = 4,          // the button that Enter presses, as a dialog's default button
};

struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

struct TControlDescription {
    TControlKind Kind{};
    const wchar_t* Name = nullptr;
    const wchar_t* Parent = nullptr; // nullptr: the form itself
    // Caption or text; the items of a combo box, one per line; the browse text of a directory edit.
    const wchar_t* Text = nullptr;
    TBounds Bounds{}; // none for a page: it fills its page control
    unsigned Anchors = akLeft | akTop;
    int TabOrder = -1; // -1: no tab stop
    unsigned Options = coNone;
};

struct TFormDescription {
    const wchar_t* Caption;
    int ClientWidth;
    int ClientHeight;
    const wchar_t* FontName;
    int FontHeight; // at 96 DPI; negative for the character height, as for CreateFont
    std::span<const TControlDescription> Controls;
};

// Control identifiers start above those that the dialog manager gives a meaning of its own (IDOK,
// IDCANCEL and the rest). A row's identifier is this plus its place in the description.
inline constexpr int FirstControlId = 100;

// The control identifier of a row: the same for every window made from the description.
inline int ControlId(const TFormDescription& form, std::wstring_view name)
{
    for (size_t i = 0; i < form.Controls.size(); ++i)
        if (form.Controls[i].Name == name)
            return FirstControlId + static_cast<int>(i);
    return 0;
}
