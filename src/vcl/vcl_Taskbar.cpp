#include "vcl_Taskbar.h"

namespace {

TBPFLAG ProgressFlag(TTaskbarProgress::TState state)
{
    switch (state) {
    case TTaskbarProgress::TState::Busy:
        return TBPF_INDETERMINATE;
    case TTaskbarProgress::TState::Error:
        return TBPF_ERROR;
    case TTaskbarProgress::TState::None:
        break;
    }
    return TBPF_NOPROGRESS;
}

void FlashButton(HWND window, DWORD flags)
{
    FLASHWINFO flash{sizeof(flash), window, flags, 0, 0};
    FlashWindowEx(&flash);
}

} // namespace

void TTaskbarProgress::SetState(TState state)
{
    FState = state;
    // A shell without a taskbar has no such object; the state is then only kept.
    if (!FTaskbar) {
        TInterfacePtr<ITaskbarList3> taskbar;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(taskbar.Put()))) ||
            FAILED(taskbar->HrInit()))
            return;
        FTaskbar = taskbar;
    }
    FTaskbar->SetProgressState(FWindow, ProgressFlag(state));
    // The error state colours the progress that is shown: a full bar, since there is no progress to tell.
    if (state == TState::Error)
        FTaskbar->SetProgressValue(FWindow, 1, 1);
}

void TTaskbarProgress::Flash()
{
    FlashButton(FWindow, FLASHW_TRAY | FLASHW_TIMERNOFG);
    FFlashing = true;
}

void TTaskbarProgress::Attended()
{
    if (FFlashing.exchange(false))
        FlashButton(FWindow, FLASHW_STOP);
    if (FState == TState::Error)
        SetState(TState::None);
}
