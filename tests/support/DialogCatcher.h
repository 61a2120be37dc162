#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Watches for dialogs of this process (message boxes, the file dialogs), as a user would see them,
// notes what they show, and answers them with a command: the first button of a message box, or the
// OK or Cancel of a file dialog (Yes where OK asks a question of Yes and No). A dialog that the
// command doesn't close, and that asks no question of its own, is cancelled. Given a caption, it
// answers only dialogs of that caption. Given a name, it types it into a file dialog's name field first.
class TDialogCatcher {
public:
    struct TSeen {
        std::wstring Caption;
        std::wstring Text;               // a message box's message: its longest static text
        std::vector<std::wstring> Items; // the items a file dialog's list view shows
    };

    explicit TDialogCatcher(int command = IDOK, const wchar_t* caption = nullptr, std::wstring typed = {});
    ~TDialogCatcher();
    TDialogCatcher(const TDialogCatcher&) = delete;
    TDialogCatcher& operator=(const TDialogCatcher&) = delete;

    std::vector<TSeen> Seen() const;

private:
    void Watch();

    mutable std::mutex FLock;
    std::vector<TSeen> FSeen;
    const int FCommand;
    const wchar_t* FCaption;
    const std::wstring FTyped;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::thread FWatcher;
};
