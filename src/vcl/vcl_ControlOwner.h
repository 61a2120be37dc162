#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The message loop's list of modeless dialogs: a dialog's keys (Tab, Enter, Esc, its access keys)
// reach it only through the loop's dialog messages, while it is listed there. A dialog calls Remove
// as it goes, from its destructor too, so Remove must not raise; an owner with no such list lends
// calls that do nothing.
struct TModelessDialogs {
    std::function<void(HWND dialog)> Add = [](HWND) {};
    std::function<void(HWND dialog)> Remove = [](HWND) {};
};

// What the owner of a form lends the form's controls: the caption of the message boxes they show, and
// the list that their modeless dialogs go on.
struct TControlOwner {
    std::wstring Caption;
    TModelessDialogs ModelessDialogs;
};
