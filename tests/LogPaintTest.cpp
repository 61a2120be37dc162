// What the screen shows of the log when a run ends: its last line, painted before Run can be
// pressed again, on every way out of the run.
#include "DialogCatcher.h"
#include "MainWindowFixture.h"
#include "ScreenPixels.h"

#include <commctrl.h>

#include <cstdint>
#include <vector>

namespace {

// What the screen showed of the log when Run was enabled again.
struct TShownWhenEnabled {
    HWND Log;
    std::vector<std::uint32_t> Pixels;
};

LRESULT CALLBACK NoteLogWhenEnabled(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data)
{
    if (message == WM_ENABLE && wParam) {
        auto& shown = *reinterpret_cast<TShownWhenEnabled*>(data);
        // Wine hands a window's drawing to the screen once its thread looks at its queue; a look that
        // leaves every message there draws nothing itself.
        MSG next;
        PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE);
        shown.Pixels = ScreenPixels(shown.Log);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(MainWindowTest, RunEndIsPaintedBeforeRunIsEnabledAgain)
{
    struct TCase {
        const char* Name;
        const wchar_t* Script;
        bool FullLog; // the log's capacity ends inside the output: the run ends by reporting that
    };
    const TCase cases[] = {
        {"a run to its end", L"bulk:300000:100", false},
        {"a run into a full log", L"out:fits\\r\\n\nrepeat:10:0123456789\nout:\\r\\n\nexit:5", true},
        {"a run of a few lines", L"out:one\\r\\n\nout:two\\r\\n", false},
    };
    FillUnpack();
    const std::wstring echo = Echo(UnpackParams());
    TShownWhenEnabled shown{Form->mmoLog.Handle(), {}};
    ASSERT_TRUE(SetWindowSubclass(Form->btnRun.Handle(), NoteLogWhenEnabled, 0, reinterpret_cast<DWORD_PTR>(&shown)));
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        SendMessageW(Form->mmoLog.Handle(), EM_SETLIMITTEXT, test.FullLog ? echo.size() + 100 : 0, 0);
        LetTheLogCatchUp();
        const std::vector<std::uint32_t> before = ScreenPixels(Form->mmoLog.Handle());
        Script(test.Script);
        shown.Pixels.clear();
        {
            TDialogCatcher catcher;
            Click(Form->btnRun);
            EXPECT_EQ(catcher.Seen().size(), test.FullLog ? 1u : 0u);
        }
        ASSERT_FALSE(shown.Pixels.empty()) << "Run was not enabled again";
        LetTheLogCatchUp();
        const std::vector<std::uint32_t> after = ScreenPixels(Form->mmoLog.Handle());
        EXPECT_NE(after, before) << "the run's end looks like what the log showed before";
        EXPECT_TRUE(shown.Pixels == after) << "the log was not painted when Run was enabled again";
    }
    RemoveWindowSubclass(Form->btnRun.Handle(), NoteLogWhenEnabled, 0);
}

} // namespace
