#pragma once

#include "u_InterfacePtr.h"

#include <windows.h>

#include <shobjidl.h>

#include <atomic>

// What a window's taskbar button shows: the state of the work going on, and a flash that asks the
// user to come back.
class TTaskbarProgress {
public:
    // Nothing, busy without a known end, or the end of a run that failed.
    enum class TState { None, Busy, Error };

    explicit TTaskbarProgress(HWND window) : FWindow(window) {}

    void SetState(TState state);
    // What was last shown, as the taskbar itself can't be asked.
    TState State() const noexcept { return FState; }
    bool Busy() const noexcept { return FState == TState::Busy; }

    // Flashes the button until the window comes to the foreground.
    void Flash();
    bool Flashing() const noexcept { return FFlashing; }
    // The user is back at the window: the flash and an error have been seen.
    void Attended();

private:
    HWND FWindow;
    TInterfacePtr<ITaskbarList3> FTaskbar;
    std::atomic<TState> FState{TState::None};
    std::atomic<bool> FFlashing{false};
};

// Shows the taskbar button busy for as long as it lives.
class TBusyOnTaskbar {
public:
    explicit TBusyOnTaskbar(TTaskbarProgress& progress) : FProgress(progress)
    {
        FProgress.SetState(TTaskbarProgress::TState::Busy);
    }
    TBusyOnTaskbar(const TBusyOnTaskbar&) = delete;
    TBusyOnTaskbar& operator=(const TBusyOnTaskbar&) = delete;
    ~TBusyOnTaskbar() { FProgress.SetState(TTaskbarProgress::TState::None); }

private:
    TTaskbarProgress& FProgress;
};
