#pragma once

#include "u_AppTitle.h"
#include "vcl_FormDescription.h"

namespace MainFormLayout {

using enum TControlKind;

// kind, name, parent, text, {left, top, width, height}, anchors (left and top unless given), tab
// order (none unless given), options
inline constexpr TControlDescription Controls[] = {
    {PageControl, L"pgc1", nullptr, L"", {0, 0, 562, 124}, akLeft | akTop | akRight, 0},
    {TabSheet, L"tsUnpack", L"pgc1", L"Unpack"},
    {Label, L"lbl1", L"tsUnpack", L"Input dbRoot.v5 file:", {3, 3, 101, 13}},
    {FileNameEdit, L"edtOpenFileUnpack", L"tsUnpack", L"", {3, 22, 548, 21}, akLeft | akTop | akRight, 0},
    {Label, L"lbl2", L"tsUnpack", L"Save components to folder:", {3, 47, 133, 13}},
    {DirectoryEdit, L"diredtUnpack", L"tsUnpack", L"Select Directory", {3, 66, 548, 21}, akLeft | akTop | akRight, 1},
    {TabSheet, L"tsPack", L"pgc1", L"Pack"},
    {Label, L"lbl4", L"tsPack", L"Input folder with dbRoot.v5 components:", {3, 3, 199, 13}},
    {DirectoryEdit, L"diredtPack", L"tsPack", L"Select Directory", {3, 22, 432, 21}, akLeft | akTop | akRight, 0,
     coFocusButtonFace},
    {Label, L"lbl5", L"tsPack", L"Type:", {441, 3, 28, 13}, akTop | akRight},
    {ComboBox, L"cbbType", L"tsPack", L"XML\nProtoBuffer", {441, 22, 110, 21}, akTop | akRight, 2},
    {Label, L"lbl3", L"tsPack", L"Pack to file:", {3, 47, 56, 13}},
    {FileNameEdit, L"edtOutFilePack", L"tsPack", L"", {3, 66, 548, 21}, akLeft | akTop | akRight, 1, coSaveDialog},
    {Memo, L"mmoLog", nullptr, L"", {0, 117, 560, 160}, akLeft | akTop | akRight | akBottom, 1},
    {Button, L"btnClearLog", nullptr, L"Clear Log", {8, 283, 75, 25}, akLeft | akBottom, 2},
    {Button, L"btnRun", nullptr, L"Run", {388, 283, 75, 25}, akRight | akBottom, 3, coDefault},
    {Button, L"btnExit", nullptr, L"Exit", {476, 283, 75, 25}, akRight | akBottom, 4},
};

} // namespace MainFormLayout

// The main window's layout.
inline constexpr TFormDescription MainFormDescription{AppTitle, 559, 316, L"Tahoma", -11,
                                                      MainFormLayout::Controls};
