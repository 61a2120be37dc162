#pragma once

#include "u_InterfacePtr.h"

#include <windows.h>

#include <shobjidl.h>

#include <atomic>

// The progress shown on a window's taskbar button: nothing, or busy without a known end.
class TTaskbarProgress {
public:
    explicit TTaskbarProgress(HWND window) : FWindow(window) {}

    void SetBusy(bool busy);
    // What was last shown, as the taskbar itself can't be asked.
    bool Busy() const noexcept { return FBusy; }

private:
    HWND FWindow;
    TInterfacePtr<ITaskbarList3> FTaskbar;
    std::atomic<bool> FBusy{false};
};

// Shows the taskbar button busy for as long as it lives.
class TBusyOnTaskbar {
public:
    explicit TBusyOnTaskbar(TTaskbarProgress& progress) : FProgress(progress) { FProgress.SetBusy(true); }
    TBusyOnTaskbar(const TBusyOnTaskbar&) = delete;
    TBusyOnTaskbar& operator=(const TBusyOnTaskbar&) = delete;
    ~TBusyOnTaskbar() { FProgress.SetBusy(false); }

private:
    TTaskbarProgress& FProgress;
};
