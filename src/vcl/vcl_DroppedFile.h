#pragma once

#include <windows.h>

#include <shellapi.h>

#include <optional>
#include <string>

// What a WM_DROPFILES message's handle holds: where the drop was, in the client area of the window
// it was dropped on, and the first of its paths.
struct TDroppedFile {
    POINT Point{};
    bool OnClientArea = true; // false: on the window's frame, Point on the screen
    std::wstring Path;
};

// Reads a drop's handle through calls that fail safely, and frees it once read: any process can post
// WM_DROPFILES with any number in it. Nothing where it is no drop of this process's: no memory of
// ours, or memory that holds no drop of a path; that is left as it is.
std::optional<TDroppedFile> TakeDroppedFile(HDROP drop);
