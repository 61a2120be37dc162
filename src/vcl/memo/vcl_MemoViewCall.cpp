#include "vcl_MemoViewCall.h"

#include "vcl_MemoView.h"
#include "vcl_UiAutomation.h"

#include <atomic>
#include <mutex>

namespace {

constexpr UINT WaitMs = 5000;
// What the view's window answers once it has run a call; any other window answers 0.
constexpr LRESULT CallRun = 0x5043;

// A call in flight. The message holds a reference, and so does the caller; the caller may stop
// waiting, and then the call, if it comes later, is not run: it would reach the caller's stack.
struct TViewCall {
    const std::function<HRESULT()>* Call = nullptr;
    HRESULT Result = E_FAIL;
    std::mutex Running;
    bool Ran = false;
    bool Abandoned = false;
    std::atomic<int> References{2};

    void Release() noexcept
    {
        if (--References == 0)
            delete this;
    }
};

} // namespace

UINT ViewCallMessage()
{
    static const UINT message = RegisterWindowMessageW(L"PellwickMemoViewCall");
    return message;
}

LRESULT RunViewCall(LPARAM call) noexcept
{
    auto* const pending = reinterpret_cast<TViewCall*>(call);
    {
        // The caller takes the lock to give up, so a call runs whole or not at all.
        const std::lock_guard<std::mutex> running(pending->Running);
        if (!pending->Abandoned) {
            try {
                pending->Result = (*pending->Call)();
            } catch (...) {
                pending->Result = E_FAIL;
            }
            pending->Ran = true;
        }
    }
    pending->Release();
    return CallRun;
}

HRESULT OnViewThread(const TMemoViewLink& link, const std::function<HRESULT()>& call)
{
    if (GetCurrentThreadId() == link.Thread)
        return call();
    if (!link.Window)
        return RPC_E_WRONG_THREAD;
    auto* const pending = new TViewCall;
    pending->Call = &call;
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(link.Window, ViewCallMessage(), 0, reinterpret_cast<LPARAM>(pending),
                                             SMTO_NORMAL, WaitMs, &answer);
    if (sent && answer == CallRun) {
        const HRESULT result = pending->Result;
        pending->Release();
        return result;
    }
    const DWORD error = GetLastError();
    bool ran = false;
    {
        const std::lock_guard<std::mutex> running(pending->Running);
        ran = pending->Ran;
        pending->Abandoned = true;
    }
    const HRESULT result = pending->Result;
    // A message that reached no window, or one that is not ours, leaves its reference behind; one
    // that may still wait in the queue takes it along, and lets go when it comes.
    if (sent || error == ERROR_INVALID_WINDOW_HANDLE)
        pending->Release();
    pending->Release();
    if (ran)
        return result;
    return sent || error != ERROR_TIMEOUT ? Uia::ElementNotAvailable : AutomationTimeout;
}
