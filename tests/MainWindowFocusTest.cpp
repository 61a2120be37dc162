// Tests that need the keyboard focus or the clipboard, which windows of other programs can take:
// they run while no other test runs.
#include "MainWindowFixture.h"

#include <windows.h>

using MainWindowFocusTest = MainWindowTest;

namespace {

std::wstring ClipboardText()
{
    std::wstring text;
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

// A key pressed on the focused log, with Ctrl held down.
void PressWithControl(HWND window, WPARAM key)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_KEYDOWN, key, 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

void PressTab(bool control, bool shift)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    Application().ProcessMessages();
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(MainWindowFocusTest, LogLinesSelectAllAndCopy)
{
    Form->mmoLog.Append(L"first\r\nsecond\nthird\rlast");
    EXPECT_EQ(Form->mmoLog.LineCount(), 4);
    EXPECT_EQ(Form->mmoLog.Text(), L"first\r\nsecond\r\nthird\r\nlast");
    SetFocus(Form->mmoLog.Handle());
    PressWithControl(Form->mmoLog.Handle(), 'A');
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"first\r\nsecond\r\nthird\r\nlast");
    PressWithControl(Form->mmoLog.Handle(), 'C');
    EXPECT_EQ(ClipboardText(), L"first\r\nsecond\r\nthird\r\nlast");
}

TEST_F(MainWindowFocusTest, TabGoesThroughControlsInOrder)
{
    SetFocus(Form->edtOpenFileUnpack.InputHandle());
    const HWND expected[] = {Form->diredtUnpack.InputHandle(), Form->mmoLog.Handle(), Form->btnClearLog.Handle(),
                             Form->btnRun.Handle(), Form->btnExit.Handle()};
    for (const HWND next : expected) {
        PressTab(false, false);
        EXPECT_EQ(GetFocus(), next);
    }
    PressTab(false, true);
    EXPECT_EQ(GetFocus(), Form->btnRun.Handle());
}

TEST_F(MainWindowFocusTest, CtrlTabSwitchesPages)
{
    SetFocus(Form->edtOpenFileUnpack.InputHandle());
    PressTab(true, false);
    EXPECT_EQ(Form->pgc1.ActivePageIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(Form->tsPack.Handle()));
    EXPECT_EQ(GetFocus(), Form->pgc1.Handle());
    PressTab(true, false);
    EXPECT_EQ(Form->pgc1.ActivePageIndex(), 0);
    PressTab(true, true);
    EXPECT_EQ(Form->pgc1.ActivePageIndex(), 1);
}

} // namespace
