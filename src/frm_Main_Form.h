#pragma once

#include "vcl_FormDescription.h"

// The main window's layout.
inline constexpr TControlDescription MainFormControls[] = {
    // kind, name, parent, text, left, top, width, height, anchors, tab order, options
    {TControlKind::PageControl, L"pgc1", nullptr, L"", 0, 0, 562, 124, akLeft | akTop | akRight, 0, coNone},
    {TControlKind::TabSheet, L"tsUnpack", L"pgc1", L"Unpack", 0, 0, 0, 0, 0, -1, coNone},
    {TControlKind::Label, L"lbl1", L"tsUnpack", L"Input dbRoot.v5 file:", 3, 3, 101, 13, 0, -1, coNone},
    {TControlKind::FileNameEdit, L"edtOpenFileUnpack", L"tsUnpack", L"", 3, 22, 548, 21, akLeft | akTop | akRight, 0,
     coNone},
    {TControlKind::Label, L"lbl2", L"tsUnpack", L"Save components to folder:", 3, 47, 133, 13, 0, -1, coNone},
    {TControlKind::DirectoryEdit, L"diredtUnpack", L"tsUnpack", L"Select Directory", 3, 66, 548, 21,
     akLeft | akTop | akRight, 1, coNone},
    {TControlKind::TabSheet, L"tsPack", L"pgc1", L"Pack", 0, 0, 0, 0, 0, -1, coNone},
    {TControlKind::Label, L"lbl4", L"tsPack", L"Input folder with dbRoot.v5 components:", 3, 3, 199, 13, 0, -1,
     coNone},
    {TControlKind::DirectoryEdit, L"diredtPack", L"tsPack", L"Select Directory", 3, 22, 432, 21,
     akLeft | akTop | akRight, 0, coFocusButtonFace},
    {TControlKind::Label, L"lbl5", L"tsPack", L"Type:", 441, 3, 28, 13, akTop | akRight, -1, coNone},
    {TControlKind::ComboBox, L"cbbType", L"tsPack", L"XML\nProtoBuffer", 441, 22, 110, 21, akTop | akRight, 2, coNone},
    {TControlKind::Label, L"lbl3", L"tsPack", L"Pack to file:", 3, 47, 56, 13, 0, -1, coNone},
    {TControlKind::FileNameEdit, L"edtOutFilePack", L"tsPack", L"", 3, 66, 548, 21, akLeft | akTop | akRight, 1,
     coSaveDialog},
    {TControlKind::Memo, L"mmoLog", nullptr, L"", 0, 117, 560, 160, akLeft | akTop | akRight | akBottom, 1, coNone},
    {TControlKind::Button, L"btnClearLog", nullptr, L"Clear Log", 8, 283, 75, 25, akLeft | akBottom, 2, coNone},
    {TControlKind::Button, L"btnRun", nullptr, L"Run", 388, 283, 75, 25, akRight | akBottom, 3, coNone},
    {TControlKind::Button, L"btnExit", nullptr, L"Exit", 476, 283, 75, 25, akRight | akBottom, 4, coNone},
};

inline constexpr TFormDescription MainFormDescription{L"Pellwick", 559, 316, L"Tahoma", -11, MainFormControls};
