// The window's end: closing it leaves nothing behind that faults, whatever has the focus and whoever
// asked the log for its automation provider. Run under Wine's heap checking too, which fills freed
// memory, so that a call into a control that is gone faults at once.
#include "AutomationClient.h"
#include "MainWindowFixture.h"

#include <atomic>

namespace {

std::atomic<int> SystemFaults{0};

// Sees every exception first, also those that the platform swallows at a callback's boundary; counts
// the system's errors (access violations and the like), not C++ exceptions or the platform's notices.
LONG CALLBACK CountSystemFaults(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    constexpr DWORD SeverityAndCustomer = 0xF0000000;
    if ((code & SeverityAndCustomer) == 0xC0000000)
        ++SystemFaults;
    return EXCEPTION_CONTINUE_SEARCH;
}

class TFaultCounter {
public:
    TFaultCounter() : FHandler(AddVectoredExceptionHandler(1, CountSystemFaults)) { SystemFaults = 0; }
    ~TFaultCounter() { RemoveVectoredExceptionHandler(FHandler); }
    TFaultCounter(const TFaultCounter&) = delete;
    TFaultCounter& operator=(const TFaultCounter&) = delete;
    int Count() const { return SystemFaults; }

private:
    void* FHandler;
};

using CleanEnd = MainWindowTest;

TEST_F(CleanEnd, ClosingWithTheFocusOnALaterControlAfterAnAutomationClientFaultsNowhere)
{
    const TClientView view = AskAsAClient(Form->mmoLog.Handle());
    EXPECT_TRUE(view.Missing || SUCCEEDED(view.Found));
    SetFocus(Form->btnRun.Handle());
    ASSERT_EQ(GetFocus(), Form->btnRun.Handle());
    const TFaultCounter faults;
    PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
    Application().ProcessMessages();
    ASSERT_TRUE(Application().Terminated());
    Application().DestroyForms();
    EXPECT_EQ(faults.Count(), 0);
}

} // namespace
