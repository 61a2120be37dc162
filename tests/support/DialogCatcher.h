#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Watches for message boxes of this process, as a user would see them, notes their caption and
// text, and presses their first button.
class TDialogCatcher {
public:
    struct TSeen {
        std::wstring Caption;
        std::wstring Text;
    };

    TDialogCatcher();
    ~TDialogCatcher();
    TDialogCatcher(const TDialogCatcher&) = delete;
    TDialogCatcher& operator=(const TDialogCatcher&) = delete;

    std::vector<TSeen> Seen() const;

private:
    void Watch();

    mutable std::mutex FLock;
    std::vector<TSeen> FSeen;
    std::atomic<bool> FStop{false};
    std::thread FWatcher;
};
