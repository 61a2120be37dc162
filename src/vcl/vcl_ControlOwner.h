#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The message loop's list of modeless dialogs: a dialog's keys (Tab, Enter, Esc, its access keys)
// reach it only through the loop's dialog messages, while it is listed there.
struct TModelessDialogs {
    std::function<void(HWND dialog)> Add;
    std::function<void(HWND dialog)> Remove;
};

// What the owner of a form lends the form's controls: the caption of the message boxes they show, and
// the list that their modeless dialogs go on.
struct TControlOwner {
    std::wstring Caption;
    TModelessDialogs ModelessDialogs;
};
