#pragma once

#include <string>

// Where a browse dialog opens for the path that its field holds.
struct TDialogStart {
    std::wstring Folder;   // an existing folder; empty: the dialog's own choice
    std::wstring FileName; // the name filled in; empty for none
};

// A field's text, relative paths counting from baseFolder, made a start for the Open or Save dialog:
// the folder of the file, or the nearest one above it that exists, and the file's name. Text that
// names an existing folder, or ends in "\", gives that folder and no name.
TDialogStart FileDialogStart(const std::wstring& baseFolder, const std::wstring& text);

// The same for a folder browser: the folder itself, or the nearest one above it that exists.
TDialogStart FolderDialogStart(const std::wstring& baseFolder, const std::wstring& text);
