#pragma once

#include <windows.h>

#include <functional>
#include <string>

// A key with its modifiers (FCONTROL, FSHIFT, FALT, or 0), as an accelerator table holds it.
struct TShortCut {
    WORD Key = 0;
    BYTE Modifiers = 0;
};

// The key's name as a menu shows it beside an item: "Ctrl+F", "Shift+F3", "Ctrl+Shift+S".
std::wstring ShortCutToText(TShortCut shortCut);

// A command of a window, as one row of a table of them: the item that a menu shows for it, the key
// that gives it wherever the focus is in the window, and what it does.
struct TAction {
    const wchar_t* Caption = nullptr; // with its access key ("&Find..."); nullptr: no menu shows it
    TShortCut ShortCut;
    std::function<void()> Execute;
    // Whether a menu offers it now, else greys it; always where not given.
    std::function<bool()> Enabled;
};

// The text of the action's menu item: its caption, and its key's name after a tab.
std::wstring MenuText(const TAction& action);
