#include "u_RunPacing.h"

#include <utility>

using Clock = std::chrono::steady_clock;

namespace {

// Sets a flag for as long as it lives.
class TFlagged {
public:
    explicit TFlagged(bool& flag) : FFlag(flag) { FFlag = true; }
    TFlagged(const TFlagged&) = delete;
    TFlagged& operator=(const TFlagged&) = delete;
    ~TFlagged() { FFlag = false; }

private:
    bool& FFlag;
};

} // namespace

// The timer lives for the whole run: setting one for each idle call would cost two system calls a pass.
TRunPacing::TRunPacing(TPipeReader& reader, std::function<bool()> idle, std::function<size_t()> deliver)
    : FReader(reader), FIdle(std::move(idle)), FDeliver(std::move(deliver)), FOuter(std::exchange(Timed, this)),
      FTimer(SetTimer(nullptr, 0, static_cast<UINT>(RunPacing::Slice.count()), TimedDeliver))
{
}

TRunPacing::~TRunPacing()
{
    if (FTimer)
        KillTimer(nullptr, FTimer);
    Timed = FOuter;
}

void CALLBACK TRunPacing::TimedDeliver(HWND, UINT, UINT_PTR, DWORD)
{
    TRunPacing* pacing = Timed;
    if (!pacing || !pacing->FAway || pacing->FDelivering || pacing->FFailure)
        return;
    // Nothing may leave a timer procedure; the run raises it once the idle callback is back. While
    // the loop goes on, the timer takes all that has come, within its budget, so that the queue
    // never fills and holds the program back.
    try {
        const auto until = Clock::now() + RunPacing::TimedDeliveryBudget;
        while (pacing->Deliver() > 0 && Clock::now() < until) {
        }
    } catch (...) {
        pacing->FFailure = std::current_exception();
    }
}

size_t TRunPacing::Deliver()
{
    const TFlagged delivering(FDelivering);
    return FDeliver();
}

bool TRunPacing::Wait(HANDLE handle, DWORD ms)
{
    const DWORD count = handle ? 1 : 0;
    // Messages are the idle callback's to serve: without one, or when it leaves them in the queue,
    // they would end every wait at once.
    if (!FIdle || FMessagesLeft) {
        if (!handle) {
            Sleep(ms);
            return false;
        }
        return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0;
    }
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, &handle, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    FWokeForMessage = woke == WAIT_OBJECT_0 + count;
    return count > 0 && woke == WAIT_OBJECT_0;
}

bool TRunPacing::Idle()
{
    bool goOn = true;
    {
        const TFlagged away(FAway);
        const TPipeReader::TBusy busy(FReader);
        goOn = !FIdle || FIdle();
    }
    if (FFailure)
        std::rethrow_exception(FFailure);
    if (std::exchange(FWokeForMessage, false) || FMessagesLeft) {
        // Messages that were in the queue when it was last looked at, and are there still, are ones the
        // callback leaves there.
        const DWORD status = GetQueueStatus(QS_ALLINPUT);
        FMessagesLeft = HIWORD(status) != 0 && LOWORD(status) == 0;
    }
    return goOn;
}
