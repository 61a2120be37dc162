#include "vcl_Taskbar.h"

void TTaskbarProgress::SetBusy(bool busy)
{
    FBusy = busy;
    // A shell without a taskbar has no such object; the state is then only kept.
    if (!FTaskbar) {
        TInterfacePtr<ITaskbarList3> taskbar;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(taskbar.Put()))) ||
            FAILED(taskbar->HrInit()))
            return;
        FTaskbar = taskbar;
    }
    FTaskbar->SetProgressState(FWindow, busy ? TBPF_INDETERMINATE : TBPF_NOPROGRESS);
}
