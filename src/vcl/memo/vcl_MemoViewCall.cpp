#include "vcl_MemoViewCall.h"

#include "u_ComObject.h"
#include "vcl_MemoView.h"
#include "vcl_UiAutomation.h"

#include <atomic>
#include <map>
#include <memory>

namespace {

constexpr UINT WaitMs = 5000;
// What the view's window answers once it has taken a call; any other window answers 0.
constexpr LRESULT CallTaken = 0x5043;

enum class TCallState { Waiting, Running, Done, Abandoned };

// A call in flight. The message holds a reference, and so does the caller; the caller may stop
// waiting, and then the call, if its message comes later, is not run: it would reach the caller's
// stack. One that is running when the wait runs out is waited for.
struct TViewCall {
    const std::function<HRESULT()>* Call = nullptr;
    HRESULT Result = E_FAIL;
    std::atomic<TCallState> State{TCallState::Waiting};
    std::atomic<int> References{2};

    void Release(int count = 1) noexcept
    {
        const int left = References -= count;
        if (left == 0)
            delete this;
    }
};

// The calls whose messages may still come, by the id that their message carries. Any process can
// send or post the registered message with any number in it: only an id found here is a call.
class TCallsInFlight {
public:
    LPARAM Add(TViewCall* call)
    {
        const TLock lock(FLock);
        const LPARAM id = ++FLastId;
        FCalls.emplace(id, call);
        return id;
    }

    // The call of that id, no longer in flight; null for a number that names none.
    TViewCall* Take(LPARAM id) noexcept
    {
        const TLock lock(FLock);
        const auto found = FCalls.find(id);
        if (found == FCalls.end())
            return nullptr;
        TViewCall* const call = found->second;
        FCalls.erase(found);
        return call;
    }

private:
    // A slim lock: taking it never fails, so Take can promise not to throw.
    class TLock {
    public:
        explicit TLock(SRWLOCK& lock) noexcept : FLock(lock) { AcquireSRWLockExclusive(&FLock); }
        ~TLock() { ReleaseSRWLockExclusive(&FLock); }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        SRWLOCK& FLock;
    };

    SRWLOCK FLock = SRWLOCK_INIT;
    std::map<LPARAM, TViewCall*> FCalls;
    LPARAM FLastId = 0;
};

TCallsInFlight& CallsInFlight()
{
    static TCallsInFlight calls;
    return calls;
}

} // namespace

UINT ViewCallMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TMemo.ViewCall");
    return message;
}

LRESULT RunViewCall(LPARAM id) noexcept
{
    TViewCall* const pending = CallsInFlight().Take(id);
    if (!pending)
        return 0;
    TCallState waiting = TCallState::Waiting;
    if (pending->State.compare_exchange_strong(waiting, TCallState::Running)) {
        pending->Result = ComMethod(*pending->Call);
        pending->State = TCallState::Done;
        pending->State.notify_all();
    }
    pending->Release();
    return CallTaken;
}

HRESULT OnViewThread(const TMemoViewLink& link, const std::function<HRESULT()>& call)
{
    if (GetCurrentThreadId() == link.Thread)
        return call();
    if (!link.Window)
        return RPC_E_WRONG_THREAD;
    auto owned = std::make_unique<TViewCall>();
    owned->Call = &call;
    // Owned here until the calls in flight hold it.
    const LPARAM id = CallsInFlight().Add(owned.get());
    TViewCall* const pending = owned.release();
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(link.Window, ViewCallMessage(), 0, id, SMTO_NORMAL, WaitMs, &answer);
    const DWORD error = sent ? ERROR_SUCCESS : GetLastError();
    TCallState waiting = TCallState::Waiting;
    if (!pending->State.compare_exchange_strong(waiting, TCallState::Abandoned))
        pending->State.wait(TCallState::Running);
    const bool ran = pending->State == TCallState::Done;
    const HRESULT result = pending->Result;
    // A message that reached no window, or one that is not ours, leaves its reference behind; one
    // that may still wait in the queue takes it along, and lets go when it comes.
    const bool messageLost = !ran && ((sent && answer != CallTaken) || error == ERROR_INVALID_WINDOW_HANDLE);
    if (messageLost)
        CallsInFlight().Take(id);
    pending->Release(messageLost ? 2 : 1);
    if (ran)
        return result;
    return sent || error != ERROR_TIMEOUT ? Uia::ElementNotAvailable : AutomationTimeout;
}
