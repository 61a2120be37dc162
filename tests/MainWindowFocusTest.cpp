// Tests that need the keyboard focus or the clipboard, which windows of other programs can take:
// they run while no other test runs.
#include "Bitmap.h"
#include "CaseTables.h"
#include "DialogCatcher.h"
#include "MainWindowFixture.h"
#include "RunMessageTable.h"
#include "Screenshot.h"
#include "TextMeasure.h"
#include "u_TextCodec.h"
#include "WindowQueries.h"

#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

enum TModifier : unsigned { Plain = 0, Ctrl = 1, Shift = 2, CtrlShift = 3 };

void HoldModifiers(unsigned modifiers)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = static_cast<BYTE>(modifiers & Ctrl ? 0x80 : 0);
    keys[VK_SHIFT] = static_cast<BYTE>(modifiers & Shift ? 0x80 : 0);
    SetKeyboardState(keys);
}

struct TKey {
    WPARAM Key;
    unsigned Modifiers = Plain;
};

// A key pressed on a window, with Ctrl or Shift held down as given.
void Press(HWND window, TKey key)
{
    HoldModifiers(key.Modifiers);
    SendMessageW(window, WM_KEYDOWN, key.Key, 1);
    HoldModifiers(Plain);
}

void PressKeys(HWND window, const std::vector<TKey>& keys)
{
    for (const TKey& key : keys)
        Press(window, key);
}

void PressTab(bool control, bool shift)
{
    HoldModifiers((control ? Ctrl : Plain) | (shift ? Shift : Plain));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    Application().ProcessMessages();
    HoldModifiers(Plain);
}

// The caret of this thread: its window (none when no window shows one) and its rectangle there.
GUITHREADINFO CaretInfo()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    return info;
}

TEST_F(MainWindowFocusTest, LogLinesSelectAllAndCopy)
{
    Form->mmoLog.Append(L"first\r\nsecond\nthird\r\nlast");
    EXPECT_EQ(Form->mmoLog.LineCount(), 4);
    EXPECT_EQ(Form->mmoLog.Text(), L"first\r\nsecond\r\nthird\r\nlast");
    SetFocus(Form->mmoLog.Handle());
    Press(Form->mmoLog.Handle(), {'A', Ctrl});
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"first\r\nsecond\r\nthird\r\nlast");
    Press(Form->mmoLog.Handle(), {'C', Ctrl});
    EXPECT_EQ(ClipboardText(), L"first\r\nsecond\r\nthird\r\nlast");
}

void SetClipboardText(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// A long selection goes to the clipboard in pieces, the window answering between them; a Clear
// during the copy starts it again, with the selection as it is then: nothing, so the clipboard keeps
// what it held.
TEST_F(MainWindowFocusTest, ALongSelectionIsCopiedWholeAndAClearDuringItCopiesNothing)
{
    std::wstring lines;
    for (int line = 0; line < 1000; ++line)
        lines += L"component " + std::to_wstring(line) + std::wstring(80, L'.') + L"\r\n";
    for (int chunk = 0; chunk < 120; ++chunk)
        Form->mmoLog.Append(lines);
    const HWND log = Form->mmoLog.Handle();
    SetFocus(log);
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "cleared" : "whole");
        SetClipboardText(L"before");
        Press(log, {'A', Ctrl});
        const std::wstring selected = Form->mmoLog.SelectedText();
        Press(log, {'C', Ctrl});
        EXPECT_EQ(ClipboardText(), L"before") << "copied at once";
        if (clear)
            Form->mmoLog.Clear();
        const std::wstring expected = clear ? L"before" : selected;
        const auto answer = [] {
            Application().ProcessMessages();
            Sleep(1);
        };
        for (const auto start = GetTickCount64(); ClipboardText() != expected && GetTickCount64() - start < 10'000;)
            answer();
        for (const auto start = GetTickCount64(); GetTickCount64() - start < 300;)
            answer();
        EXPECT_TRUE(ClipboardText() == expected);
    }
}

// The clipboard takes the copy when it is asked for it, or when the log's window goes.
TEST_F(MainWindowFocusTest, TheCopyStaysOnTheClipboardOnceTheWindowHasGone)
{
    Form->mmoLog.Append(L"first\r\nlast");
    SetFocus(Form->mmoLog.Handle());
    Press(Form->mmoLog.Handle(), {'A', Ctrl});
    Press(Form->mmoLog.Handle(), {'C', Ctrl});
    Application().DestroyForms();
    EXPECT_EQ(ClipboardText(), L"first\r\nlast");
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

const wchar_t KeysText[] = L"alpha beta gamma\r\nsecond line here\r\n\tthird\r\nlast";

struct TKeysCase {
    const char* Name;
    std::vector<TKey> Keys; // pressed from the start of the text
    const wchar_t* Selected;
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TKeysCase KeysCases[] = {
    {"ShiftRight", {{VK_RIGHT, Shift}, {VK_RIGHT, Shift}, {VK_RIGHT, Shift}}, L"alp"},
    {"ShiftLeftFromTheEnd", {{VK_END}, {VK_LEFT, Shift}, {VK_LEFT, Shift}}, L"ma"},
    {"ShiftRightOverTheLineBreak", {{VK_END}, {VK_LEFT}, {VK_RIGHT, Shift}, {VK_RIGHT, Shift}}, L"a\r\n"},
    {"LeftEndsASelectionAtItsStart", {{VK_RIGHT, Shift}, {VK_RIGHT, Shift}, {VK_LEFT}, {VK_RIGHT, Shift}}, L"a"},
    {"RightEndsASelectionAtItsEnd", {{VK_RIGHT, Shift}, {VK_RIGHT, Shift}, {VK_RIGHT}, {VK_RIGHT, Shift}}, L"p"},
    {"CtrlRightByWord", {{VK_RIGHT, Ctrl}, {VK_RIGHT, CtrlShift}}, L"beta "},
    {"CtrlLeftByWord", {{VK_END}, {VK_LEFT, CtrlShift}, {VK_LEFT, CtrlShift}}, L"beta gamma"},
    {"CtrlLeftOverTheLineBreak", {{VK_DOWN}, {VK_LEFT, CtrlShift}}, L"\r\n"},
    {"CtrlRightOverATab", {{VK_DOWN}, {VK_DOWN}, {VK_RIGHT, CtrlShift}}, L"\t"},
    {"ShiftDown", {{VK_RIGHT}, {VK_DOWN, Shift}}, L"lpha beta gamma\r\ns"},
    {"ShiftUp", {{VK_DOWN}, {VK_DOWN}, {VK_UP, Shift}}, L"second line here\r\n"},
    {"DownKeepsTheColumnPastAShortLine", {{VK_END}, {VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_HOME, Shift}}, L"last"},
    {"ShiftEnd", {{VK_DOWN}, {VK_END, Shift}}, L"second line here"},
    {"ShiftHomeFromTheEnd", {{VK_END}, {VK_HOME, Shift}}, L"alpha beta gamma"},
    {"CtrlShiftEnd", {{VK_RIGHT}, {VK_END, CtrlShift}}, L"lpha beta gamma\r\nsecond line here\r\n\tthird\r\nlast"},
    {"CtrlShiftHomeFromTheEnd", {{VK_END, Ctrl}, {VK_HOME, CtrlShift}}, KeysText},
};

class LogKeys : public MainWindowFocusTest, public ::testing::WithParamInterface<TKeysCase> {};

TEST_P(LogKeys, MoveAndExtendTheSelectionAsInAnEditBox)
{
    const TKeysCase& c = GetParam();
    Form->mmoLog.Append(KeysText);
    SetFocus(Form->mmoLog.Handle());
    PressKeys(Form->mmoLog.Handle(), c.Keys);
    EXPECT_EQ(Form->mmoLog.SelectedText(), c.Selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogKeys, ::testing::ValuesIn(KeysCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// U+1F600 is the surrogate pair D83D DE00: the caret and the selection take it whole.
const wchar_t PairsText[] = L"a\U0001F600b\r\n\U0001F600\U0001F600x";

const TKeysCase PairsCases[] = {
    {"ShiftRightTakesThePairWhole", {{VK_RIGHT, Shift}, {VK_RIGHT, Shift}}, L"a\U0001F600"},
    {"ShiftLeftTakesThePairWhole", {{VK_END}, {VK_LEFT, Shift}, {VK_LEFT, Shift}}, L"\U0001F600b"},
    {"RightThenShiftRight", {{VK_RIGHT}, {VK_RIGHT, Shift}}, L"\U0001F600"},
    {"ShiftLeftOnTheNextLine", {{VK_END, Ctrl}, {VK_LEFT}, {VK_LEFT, Shift}}, L"\U0001F600"},
};

class LogPairKeys : public MainWindowFocusTest, public ::testing::WithParamInterface<TKeysCase> {};

TEST_P(LogPairKeys, StepOverASurrogatePairWhole)
{
    const TKeysCase& c = GetParam();
    Form->mmoLog.Append(PairsText);
    SetFocus(Form->mmoLog.Handle());
    PressKeys(Form->mmoLog.Handle(), c.Keys);
    EXPECT_EQ(Form->mmoLog.SelectedText(), c.Selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogPairKeys, ::testing::ValuesIn(PairsCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(MainWindowFocusTest, LogClicksNeverLandInsideASurrogatePair)
{
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(L"a\U0001F600\U0001F600 b");
    const int lineHeight = MetricsOf(FontOf(log)).tmHeight;
    // Clicks from before the pairs to after them, a pixel apart: every one selects up to a whole
    // character, and a double-click takes the word of two pairs whole.
    const int right = LeftMargin(log) + DrawnWidth(FontOf(log), L"a\U0001F600\U0001F600");
    for (int x = LeftMargin(log); x <= right; ++x) {
        SCOPED_TRACE(x);
        SendMessageW(log, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, lineHeight / 2));
        SendMessageW(log, WM_LBUTTONUP, 0, MAKELPARAM(x, lineHeight / 2));
        const TTextPosition caret = Form->mmoLog.Caret();
        EXPECT_TRUE(caret.Column == 0 || caret.Column == 1 || caret.Column == 3 || caret.Column == 5);
    }
    const LPARAM onPair = MAKELPARAM(LeftMargin(log) + DrawnWidth(FontOf(log), L"a\U0001F600") + 1, lineHeight / 2);
    SendMessageW(log, WM_LBUTTONDOWN, MK_LBUTTON, onPair);
    SendMessageW(log, WM_LBUTTONUP, 0, onPair);
    SendMessageW(log, WM_LBUTTONDBLCLK, MK_LBUTTON, onPair);
    SendMessageW(log, WM_LBUTTONUP, 0, onPair);
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"a\U0001F600\U0001F600");
}

TEST_F(MainWindowFocusTest, LogPageKeysMoveTheCaretAndTheViewByAPage)
{
    const HWND log = Form->mmoLog.Handle();
    std::wstring text;
    for (int i = 0; i < 100; ++i)
        text += L"line " + std::to_wstring(i) + L"\r\n";
    Form->mmoLog.Append(text);
    SetFocus(log);
    Press(log, {VK_HOME, Ctrl});
    const auto page = ScrollInfoOf(log, SB_VERT).nPage;
    ASSERT_GT(page, 2u);
    const auto lineStart = [&text](UINT line) { return text.find(L"line " + std::to_wstring(line) + L"\r\n"); };
    Press(log, {VK_NEXT, Shift});
    EXPECT_EQ(Form->mmoLog.SelectedText(), text.substr(0, lineStart(page)));
    EXPECT_EQ(ScrollInfoOf(log, SB_VERT).nPos, static_cast<int>(page));
    Press(log, {VK_NEXT});
    Press(log, {VK_PRIOR, Shift});
    EXPECT_EQ(Form->mmoLog.SelectedText(), text.substr(lineStart(page), lineStart(2 * page) - lineStart(page)));
    EXPECT_EQ(ScrollInfoOf(log, SB_VERT).nPos, static_cast<int>(page));
}

TEST_F(MainWindowFocusTest, LogShowsACaretAtTheSelectionEndWhileFocused)
{
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(L"first line\r\n\tsecond, with a tab\r\nthird");
    for (const int dpi : {96, 192}) {
        if (dpi != 96)
            ChangeDpi(dpi);
        SetFocus(log);
        Press(log, {VK_HOME, Ctrl});
        const TEXTMETRICW metrics = MetricsOf(FontOf(log));
        GUITHREADINFO caret = CaretInfo();
        EXPECT_EQ(caret.hwndCaret, log) << dpi;
        EXPECT_EQ(caret.rcCaret.left, LeftMargin(log)) << dpi;
        EXPECT_EQ(caret.rcCaret.top, 0) << dpi;
        EXPECT_EQ(caret.rcCaret.bottom, metrics.tmHeight) << dpi;
        PressKeys(log, {{VK_DOWN, Shift}, {VK_END, Shift}});
        caret = CaretInfo();
        EXPECT_EQ(caret.rcCaret.left, LeftMargin(log) + DrawnWidth(FontOf(log), L"\tsecond, with a tab")) << dpi;
        EXPECT_EQ(caret.rcCaret.top, metrics.tmHeight) << dpi;
        SetFocus(Form->btnRun.Handle());
        EXPECT_EQ(CaretInfo().hwndCaret, nullptr) << dpi;
    }
}

TEST_F(MainWindowFocusTest, LogEndGoesToTheEndOfTheLine)
{
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(L"short\r\n" + std::wstring(300, L'm') + L"\r\nend");
    SetFocus(log);
    Press(log, {VK_HOME, Ctrl});
    Press(log, {VK_END});
    EXPECT_EQ(ScrollInfoOf(log, SB_HORZ).nPos, 0);
    EXPECT_EQ(CaretInfo().rcCaret.left, LeftMargin(log) + DrawnWidth(FontOf(log), L"short"));
    PressKeys(log, {{VK_DOWN}, {VK_END}});
    const SCROLLINFO horizontal = ScrollInfoOf(log, SB_HORZ);
    EXPECT_EQ(horizontal.nPos, horizontal.nMax + 1 - static_cast<int>(horizontal.nPage));
    RECT client{};
    GetClientRect(log, &client);
    const RECT caret = CaretInfo().rcCaret;
    EXPECT_GT(caret.left, client.right / 2);
    EXPECT_LE(caret.right, client.right);
    Press(log, {VK_HOME});
    EXPECT_EQ(ScrollInfoOf(log, SB_HORZ).nPos, 0);
}

TEST_F(MainWindowFocusTest, LogShiftClickExtendsAndDoubleClickSelectsAWord)
{
    const HWND log = Form->mmoLog.Handle();
    const std::wstring first = L"copy C:\\data\\my_file.txt\tnow";
    Form->mmoLog.Append(first + L"\r\nnext line");
    const int lineHeight = MetricsOf(FontOf(log)).tmHeight;
    // The point of the boundary after the given start of a line, halfway down the line.
    const auto at = [&](int line, const std::wstring& before) {
        return MAKELPARAM(LeftMargin(log) + DrawnWidth(FontOf(log), before), line * lineHeight + lineHeight / 2);
    };
    const auto click = [log](WPARAM keys, LPARAM point) {
        SendMessageW(log, WM_LBUTTONDOWN, MK_LBUTTON | keys, point);
        SendMessageW(log, WM_LBUTTONUP, keys, point);
    };
    const auto doubleClick = [log, &click](LPARAM point) {
        click(0, point);
        SendMessageW(log, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        SendMessageW(log, WM_LBUTTONUP, 0, point);
    };
    click(0, at(0, L"copy "));
    click(MK_SHIFT, at(1, L"next"));
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"C:\\data\\my_file.txt\tnow\r\nnext");
    click(MK_SHIFT, at(0, L"copy C:\\data"));
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"C:\\data");
    doubleClick(at(0, L"copy C:\\data\\my_f"));
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"C:\\data\\my_file.txt");
    doubleClick(at(0, first.substr(0, first.size() - 2)));
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"now");
}

TEST_F(MainWindowFocusTest, LogContextMenuFromTheKeyboardOpensAtTheCaret)
{
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(L"first line\r\nsecond line\r\nthird");
    SetFocus(log);
    PressKeys(log, {{VK_DOWN}, {VK_END}});
    const int lineHeight = MetricsOf(FontOf(log)).tmHeight;
    POINT expected{LeftMargin(log) + DrawnWidth(FontOf(log), L"second line"), 2 * lineHeight};
    ClientToScreen(log, &expected);
    RECT menu{};
    std::thread user([&menu] {
        HWND popup = nullptr;
        for (int waited = 0; waited < 250 && !popup; ++waited) {
            Sleep(20);
            popup = FindTopLevelWindow(GetCurrentProcessId(), L"#32768");
        }
        if (popup) {
            GetWindowRect(popup, &menu);
            PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        }
    });
    SendMessageW(log, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(log), MAKELPARAM(-1, -1));
    user.join();
    EXPECT_EQ(menu.left, expected.x);
    EXPECT_EQ(menu.top, expected.y);
}

// Screenshots of a selection made by the keyboard, with the caret at its end, to look at.
TEST_F(MainWindowFocusTest, LogWithAKeyboardSelectionAndItsCaret)
{
    const HWND log = Form->mmoLog.Handle();
    for (const int dpi : {96, 192}) {
        if (dpi != 96)
            ChangeDpi(dpi);
        Form->mmoLog.Clear();
        Form->mmoLog.Append(L">> C:\\Pellwick\\PellwickPy\\PellwickPy.exe unpack C:\\data\\dbRoot.v5 C:\\data\\out\\ "
                            L"[C:\\Pellwick\\]\r\n"
                            L"Unpacking C:\\data\\dbRoot.v5\r\n"
                            L"Read 150000 bytes, typography: gjpqy_\r\n"
                            L"\tWrote component-0001.bin\t(65536 bytes)\r\n"
                            L"<< ExitCode = 0\r\n");
        SetForegroundWindow(Form->Handle());
        SetFocus(log);
        PressKeys(log, {{VK_HOME, Ctrl}, {VK_DOWN}, {VK_RIGHT, Ctrl}, {VK_RIGHT, CtrlShift}, {VK_DOWN, Shift},
                    {VK_DOWN, Shift}, {VK_RIGHT, CtrlShift}});
        EXPECT_EQ(Form->mmoLog.SelectedText(),
                  L"C:\\data\\dbRoot.v5\r\nRead 150000 bytes, typography: gjpqy_\r\n\tWrote component-0001.bin\t")
            << dpi;
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(100);
        EXPECT_EQ(CaretInfo().hwndCaret, log) << dpi;
        SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + L"log-selection-" + std::to_wstring(dpi) + L"dpi.png");
    }
}

// The focus of the window's thread, asked from any thread.
HWND FocusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Another program's window, as far as activation goes: a top-level window that takes the foreground.
class TOtherWindow {
public:
    TOtherWindow()
        : FWindow(CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr))
    {
        Activate(FWindow.Get());
    }
    HWND Handle() const noexcept { return FWindow.Get(); }

    static void Activate(HWND window)
    {
        SetForegroundWindow(window);
        SetActiveWindow(window);
        Application().ProcessMessages();
    }

private:
    TWindowHandle FWindow;
};

TEST_F(MainWindowFocusTest, FocusStartsInTheFirstField)
{
    EXPECT_EQ(GetFocus(), Form->edtOpenFileUnpack.InputHandle());
}

TEST_F(MainWindowFocusTest, FocusOnRunMovesOnDuringTheRunAndComesBack)
{
    Script(L"sleep:600");
    FillUnpack();
    SetFocus(Form->btnRun.Handle());
    HWND duringRun = nullptr;
    std::thread probe = Later(300, [&] { duringRun = FocusOf(Form->Handle()); });
    PostMessageW(Form->btnRun.Handle(), WM_KEYDOWN, VK_SPACE, 0);
    PostMessageW(Form->btnRun.Handle(), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001U));
    Application().ProcessMessages();
    probe.join();
    EXPECT_EQ(duringRun, Form->btnExit.Handle());
    EXPECT_EQ(GetFocus(), Form->btnRun.Handle());
}

TEST_F(MainWindowFocusTest, FocusPutElsewhereDuringTheRunStaysThere)
{
    Script(L"sleep:600");
    FillUnpack();
    SetFocus(Form->btnRun.Handle());
    std::thread user = Later(300, [this] { PostMessageW(Form->btnClearLog.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0); });
    Click(Form->btnRun);
    user.join();
    EXPECT_EQ(GetFocus(), Form->btnClearLog.Handle());
}

TEST_F(MainWindowFocusTest, FocusOnExitMovesOnWhenClosingDuringARun)
{
    Script(L"sleep:600");
    FillUnpack();
    HWND whileClosing = nullptr;
    std::thread user = Later(300, [&] {
        SendMessageW(Form->Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Form->btnExit.Handle()), TRUE);
        Click(Form->btnExit);
        whileClosing = FocusOf(Form->Handle());
    });
    Click(Form->btnRun);
    user.join();
    // Where Tab would go from Exit: round to the first stop, the pages' tabs.
    EXPECT_EQ(whileClosing, Form->pgc1.Handle());
}

TEST_F(MainWindowFocusTest, FocusComesBackWhenTheWindowIsActivatedAgain)
{
    SetFocus(Form->diredtUnpack.InputHandle());
    {
        const TOtherWindow other;
        ASSERT_EQ(GetActiveWindow(), other.Handle());
        TOtherWindow::Activate(Form->Handle());
        ASSERT_EQ(GetActiveWindow(), Form->Handle());
        EXPECT_EQ(GetFocus(), Form->diredtUnpack.InputHandle());
    }
}

using FieldTable = RunMessageTable;

TEST_P(FieldTable, AfterTheMessageTheFocusIsInTheField)
{
    const TRunMessageCase& c = GetParam();
    FillFields();
    SetFocus(Form->btnRun.Handle());
    {
        TDialogCatcher catcher;
        Click(Form->btnRun);
        ASSERT_EQ(catcher.Seen().size(), 1u);
    }
    Application().ProcessMessages();
    const HWND field = c.Field(*Form).InputHandle();
    EXPECT_EQ(GetFocus(), field);
    // As a dialog does, the field's text is selected, ready to be typed over.
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(field)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldTable, ::testing::ValuesIn(RunMessageCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// A key pressed in a field, as the keyboard delivers it.
enum class TBrowseKey { F4, AltDown };

struct TBrowseKeyCase {
    const char* Name;
    int Page;
    TBrowseKey Key;
    const wchar_t* Caption; // nullptr: the platform's own caption
    TBrowseEdit& (*Field)(TfrmMain& form);
};

const TBrowseKeyCase BrowseKeyCases[] = {
    {"OpenFileF4", 0, TBrowseKey::F4, nullptr, [](TfrmMain& f) -> TBrowseEdit& { return f.edtOpenFileUnpack; }},
    {"UnpackFolderAltDown", 0, TBrowseKey::AltDown, L"Select Directory",
     [](TfrmMain& f) -> TBrowseEdit& { return f.diredtUnpack; }},
    {"PackFolderF4", 1, TBrowseKey::F4, L"Select Directory", [](TfrmMain& f) -> TBrowseEdit& { return f.diredtPack; }},
    {"SaveFileAltDown", 1, TBrowseKey::AltDown, nullptr, [](TfrmMain& f) -> TBrowseEdit& { return f.edtOutFilePack; }},
};

class BrowseKeyTable : public MainWindowTest, public ::testing::WithParamInterface<TBrowseKeyCase> {};

TEST_P(BrowseKeyTable, KeyInTheFieldOpensItsDialog)
{
    const TBrowseKeyCase& c = GetParam();
    ClickTab(c.Page);
    TBrowseEdit& field = c.Field(*Form);
    Type(field, L"typed");
    SetFocus(field.InputHandle());
    {
        TDialogCatcher catcher(IDCANCEL);
        if (c.Key == TBrowseKey::F4)
            PostMessageW(field.InputHandle(), WM_KEYDOWN, VK_F4, 1);
        else
            PostMessageW(field.InputHandle(), WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
        Application().ProcessMessages();
        const auto seen = catcher.Seen();
        ASSERT_EQ(seen.size(), 1u);
        if (c.Caption) {
            EXPECT_EQ(seen[0].Caption, c.Caption);
        }
    }
    EXPECT_EQ(field.Text(), L"typed");
    EXPECT_EQ(GetFocus(), field.InputHandle());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowseKeyTable, ::testing::ValuesIn(BrowseKeyCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TDialogStartCase {
    const char* Name;
    int Page;
    TBrowseEdit& (*Field)(TfrmMain& form);
    const wchar_t* Text; // "{temp}" stands for the test's temporary folder
    int Command;         // what the user presses in the dialog
    const wchar_t* Chosen; // the field's text after the dialog; nullptr: as it was
    const wchar_t* Shown;  // an item the dialog's view shows; nullptr: not looked at
};

// OK in a file dialog takes the folder and the name it opened with, as the shell writes them; a folder
// browser opens inside the folder, which shows what it holds.
const TDialogStartCase DialogStartCases[] = {
    {"OpenAtTheFile", 0, [](TfrmMain& f) -> TBrowseEdit& { return f.edtOpenFileUnpack; }, L"{temp}other\\..\\sub\\dbRoot.v5",
     IDOK, L"{temp}sub\\dbRoot.v5", nullptr},
    {"SaveInTheNearestFolderThatExists", 1, [](TfrmMain& f) -> TBrowseEdit& { return f.edtOutFilePack; },
     L"{temp}sub\\missing\\new.v5", IDOK, L"{temp}sub\\new.v5", nullptr},
    {"FolderInsideTheFolder", 0, [](TfrmMain& f) -> TBrowseEdit& { return f.diredtUnpack; }, L"{temp}sub",
     IDCANCEL, nullptr, L"inside"},
    {"FolderNotThereYet", 1, [](TfrmMain& f) -> TBrowseEdit& { return f.diredtPack; }, L"{temp}sub\\not\\yet",
     IDCANCEL, nullptr, L"inside"},
};

class BrowseDialogTable : public MainWindowTest, public ::testing::WithParamInterface<TDialogStartCase> {
protected:
    std::wstring Expand(const wchar_t* text) const { return ExpandNames(text, {{L"{temp}", Temp.Path()}}); }
};

TEST_P(BrowseDialogTable, DialogOpensWhereTheFieldPoints)
{
    const TDialogStartCase& c = GetParam();
    CreateFolders(Temp.Path() + L"sub\\inside");
    WriteFileBytes(Temp.Path() + L"sub\\dbRoot.v5", "root");
    ClickTab(c.Page);
    TBrowseEdit& field = c.Field(*Form);
    Type(field, Expand(c.Text));
    std::vector<TDialogCatcher::TSeen> seen;
    {
        TDialogCatcher catcher(c.Command);
        SendMessageW(field.BrowseButton(), BM_CLICK, 0, 0);
        seen = catcher.Seen();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(field.Text(), Expand(c.Chosen ? c.Chosen : c.Text));
    if (c.Shown) {
        if (seen[0].Items.empty())
            GTEST_SKIP() << "the dialog's view is no list view here, so what it shows can't be read";
        EXPECT_NE(std::find(seen[0].Items.begin(), seen[0].Items.end(), c.Shown), seen[0].Items.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowseDialogTable, ::testing::ValuesIn(DialogStartCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

using TState = TTaskbarProgress::TState;

struct TRunEndCase {
    const char* Name;
    bool Elsewhere; // another window is in the foreground when the run ends
    const wchar_t* Script;
    TState State;
    bool Flashing;
};

const TRunEndCase RunEndCases[] = {
    {"SuccessWatched", false, L"exit:0", TState::None, false},
    {"SuccessElsewhere", true, L"exit:0", TState::None, true},
    {"FailureWatched", false, L"exit:3", TState::Error, false},
    {"FailureElsewhere", true, L"exit:3", TState::Error, true},
};

class RunEndTable : public MainWindowTest, public ::testing::WithParamInterface<TRunEndCase> {};

// What the taskbar button shows at the end of a run, and after the user comes back to the window.
TEST_P(RunEndTable, EndOfARunShowsOnTheTaskbarUntilTheWindowIsActivated)
{
    const TRunEndCase& c = GetParam();
    Script(c.Script);
    FillUnpack();
    std::unique_ptr<TOtherWindow> other;
    if (c.Elsewhere) {
        other = std::make_unique<TOtherWindow>();
        ASSERT_EQ(GetForegroundWindow(), other->Handle());
    }
    // Run as pressed just before the user went elsewhere: a click would bring the window back.
    Form->btnRunClick(*Form);
    EXPECT_EQ(Form->Taskbar().State(), c.State);
    EXPECT_EQ(Form->Taskbar().Flashing(), c.Flashing);
    // The user comes back to the window from elsewhere.
    if (!other)
        // cppcheck-suppress unreadVariable ; the other window is there to be left, and its owner keeps it open
        other = std::make_unique<TOtherWindow>();
    TOtherWindow::Activate(Form->Handle());
    EXPECT_EQ(Form->Taskbar().State(), TState::None);
    EXPECT_FALSE(Form->Taskbar().Flashing());
}

INSTANTIATE_TEST_SUITE_P(Cases, RunEndTable, ::testing::ValuesIn(RunEndCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(MainWindowFocusTest, FailureShowsUntilTheNextRunStarts)
{
    FillUnpack();
    Script(L"exit:3");
    Click(Form->btnRun);
    ASSERT_EQ(Form->Taskbar().State(), TState::Error);
    Script(L"sleep:600\nexit:0");
    TState duringRun = TState::Error;
    std::thread probe = Later(300, [&] { duringRun = Form->Taskbar().State(); });
    Click(Form->btnRun);
    probe.join();
    EXPECT_EQ(duringRun, TState::Busy);
    EXPECT_EQ(Form->Taskbar().State(), TState::None);
}

} // namespace

namespace {

// A key as the keyboard delivers it: posted to the focused window, through the message loop.
void PressInLoop(WPARAM key)
{
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessageW(GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001U));
    Application().ProcessMessages();
}

struct TEnterCase {
    const char* Name;
    int Page;
    TControl& (*Control)(TfrmMain& form);
    const wchar_t* Message; // what Run says of the empty fields
};

const TEnterCase EnterCases[] = {
    {"UnpackInput", 0, [](TfrmMain& f) -> TControl& { return f.edtOpenFileUnpack; },
     L"Please, select input dbRoot.v5 file first!"},
    {"UnpackOutput", 0, [](TfrmMain& f) -> TControl& { return f.diredtUnpack; },
     L"Please, select input dbRoot.v5 file first!"},
    {"PackInput", 1, [](TfrmMain& f) -> TControl& { return f.diredtPack; }, L"Please, set output file name first!"},
    {"Type", 1, [](TfrmMain& f) -> TControl& { return f.cbbType; }, L"Please, set output file name first!"},
    {"PackOutput", 1, [](TfrmMain& f) -> TControl& { return f.edtOutFilePack; },
     L"Please, set output file name first!"},
};

class EnterTable : public MainWindowTest, public ::testing::WithParamInterface<TEnterCase> {};

// Run is the default button, as in a dialog: Enter in a field or the type box presses it.
TEST_P(EnterTable, EnterInTheControlPressesRun)
{
    const TEnterCase& c = GetParam();
    ClickTab(c.Page);
    SetFocus(c.Control(*Form).InputHandle());
    std::vector<TDialogCatcher::TSeen> seen;
    {
        TDialogCatcher catcher;
        PressInLoop(VK_RETURN);
        seen = catcher.Seen();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, c.Message);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterTable, ::testing::ValuesIn(EnterCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(MainWindowFocusTest, RunIsDrawnAsTheDefaultButton)
{
    EXPECT_EQ(GetWindowLongW(Form->btnRun.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(SendMessageW(Form->btnRun.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    for (const TButton* other : {&Form->btnClearLog, &Form->btnExit})
        EXPECT_EQ(GetWindowLongW(other->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

// A focused button is pressed by Enter itself, and keeps the focus.
TEST_F(MainWindowFocusTest, EnterOnAnotherButtonPressesThatButton)
{
    Form->mmoLog.Append(L"earlier output\r\n");
    SetFocus(Form->btnClearLog.Handle());
    TDialogCatcher catcher;
    PressInLoop(VK_RETURN);
    EXPECT_TRUE(catcher.Seen().empty());
    EXPECT_EQ(Form->mmoLog.Text(), L"");
    EXPECT_EQ(GetFocus(), Form->btnClearLog.Handle());
}

TEST_F(MainWindowFocusTest, EnterDuringARunStartsNoOther)
{
    Script(L"sleep:600");
    FillUnpack();
    SetFocus(Form->edtOpenFileUnpack.InputHandle());
    std::thread user = Later(300, [this] {
        PostMessageW(Form->edtOpenFileUnpack.InputHandle(), WM_KEYDOWN, VK_RETURN, 1);
    });
    Click(Form->btnRun);
    user.join();
    Application().ProcessMessages();
    EXPECT_EQ(Form->mmoLog.Text(), Echo(UnpackParams()) + L"<< ExitCode = 0\r\n");
}

// A run would empty the log: Enter while reading it must not start one.
TEST_F(MainWindowFocusTest, EnterInTheLogDoesNothing)
{
    FillUnpack();
    Form->mmoLog.Append(L"earlier output\r\nread by the user");
    Form->mmoLog.Select({1, 5}, {1, 5});
    SetFocus(Form->mmoLog.Handle());
    TDialogCatcher catcher;
    PressInLoop(VK_RETURN);
    EXPECT_TRUE(catcher.Seen().empty());
    EXPECT_EQ(Form->mmoLog.Text(), L"earlier output\r\nread by the user");
    EXPECT_EQ(Form->mmoLog.Caret(), (TTextPosition{1, 5}));
    EXPECT_EQ(GetFocus(), Form->mmoLog.Handle());
}

struct TShortcutCase {
    const char* Name;
    int Page;
    TControl& (*Control)(TfrmMain& form);
};

const TShortcutCase ShortcutCases[] = {
    {"UnpackInput", 0, [](TfrmMain& f) -> TControl& { return f.edtOpenFileUnpack; }},
    {"PackInput", 1, [](TfrmMain& f) -> TControl& { return f.diredtPack; }},
    {"Type", 1, [](TfrmMain& f) -> TControl& { return f.cbbType; }},
    {"Run", 0, [](TfrmMain& f) -> TControl& { return f.btnRun; }},
    {"ClearLog", 0, [](TfrmMain& f) -> TControl& { return f.btnClearLog; }},
    {"Log", 0, [](TfrmMain& f) -> TControl& { return f.mmoLog; }},
};

class ShortcutTable : public MainWindowTest, public ::testing::WithParamInterface<TShortcutCase> {};

// A key pressed where the focus is, through the message loop, with Ctrl or Shift held as given.
void PressInLoop(TKey key)
{
    HoldModifiers(key.Modifiers);
    PressInLoop(key.Key);
    HoldModifiers(Plain);
}

// Ctrl+F, F3, Shift+F3 and Ctrl+S are the window's, as in Notepad: they work wherever the focus is,
// and never reach the control as typing.
TEST_P(ShortcutTable, TheLogsKeysWorkWhereverTheFocusIs)
{
    const TShortcutCase& c = GetParam();
    Form->mmoLog.Append(L"Unpacking component 1\r\nComponent 2 written\r\nlast component");
    Form->mmoLog.Select({}, {});
    Type(Form->edtOpenFileUnpack, L"C:\\data\\dbRoot.v5");
    Type(Form->diredtPack, L"C:\\data\\out");
    ClickTab(c.Page);
    const HWND focus = c.Control(*Form).InputHandle();
    SetFocus(focus);
    ASSERT_EQ(GetFocus(), focus);
    const std::wstring text = WindowText(focus);

    PressInLoop({'F', Ctrl});
    const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    ASSERT_NE(dialog, nullptr) << "Ctrl+F";
    SetDlgItemTextW(dialog, edt1, L"component");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    Application().ProcessMessages();
    ASSERT_FALSE(IsWindow(dialog));
    const auto selectionStart = [this] { return std::min(Form->mmoLog.Anchor(), Form->mmoLog.Caret()); };
    EXPECT_EQ(selectionStart(), (TTextPosition{0, 10}));
    SetFocus(focus);

    PressInLoop(TKey{VK_F3});
    EXPECT_EQ(selectionStart(), (TTextPosition{1, 0})) << "F3";
    PressInLoop({VK_F3, Shift});
    EXPECT_EQ(selectionStart(), (TTextPosition{0, 10})) << "Shift+F3";
    std::vector<TDialogCatcher::TSeen> seen;
    {
        const TDialogCatcher catcher(IDCANCEL);
        PressInLoop({'S', Ctrl});
        seen = catcher.Seen();
    }
    EXPECT_EQ(seen.size(), 1u) << "Ctrl+S";
    EXPECT_EQ(WindowText(focus), text);
    EXPECT_EQ(GetFocus(), focus);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortcutTable, ::testing::ValuesIn(ShortcutCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TDialogKeyCase {
    const char* Name;
    const wchar_t* Typed; // into the dialog's field once it has found the first match; nullptr: nothing
    std::vector<TKey> Keys;
    TTextPosition Found;
    const wchar_t* Field; // what the field holds then
};

const TDialogKeyCase DialogKeyCases[] = {
    {"F3FindsTheNext", nullptr, {{VK_F3}}, {1, 0}, L"component"},
    {"ShiftF3GoesBack", nullptr, {{VK_F3}, {VK_F3}, {VK_F3, Shift}}, {1, 0}, L"component"},
    {"F3FindsWhatIsTyped", L"written", {{VK_F3}}, {1, 12}, L"written"},
    {"CtrlFKeepsWhatIsTyped", L"writ", {{'F', Ctrl}}, {0, 10}, L"writ"},
};

class FindDialogKeys : public MainWindowTest, public ::testing::WithParamInterface<TDialogKeyCase> {};

// The window's keys work while the Find dialog has the focus, which stays there.
TEST_P(FindDialogKeys, TheWindowsKeysWorkInTheFindDialog)
{
    const TDialogKeyCase& c = GetParam();
    Form->mmoLog.Append(L"Unpacking component 1\r\nComponent 2 written\r\nlast component");
    Form->mmoLog.Select({}, {});
    SetFocus(Form->mmoLog.Handle());
    PressInLoop({'F', Ctrl});
    const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    ASSERT_NE(dialog, nullptr);
    const HWND field = GetDlgItem(dialog, edt1);
    SetWindowTextW(field, L"component");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    SetFocus(field);
    if (c.Typed)
        SetWindowTextW(field, c.Typed);
    for (const TKey& key : c.Keys)
        PressInLoop(key);
    EXPECT_EQ(std::min(Form->mmoLog.Anchor(), Form->mmoLog.Caret()), c.Found);
    EXPECT_EQ(WindowText(field), c.Field);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(GetFocus(), field);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindDialogKeys, ::testing::ValuesIn(DialogKeyCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// What the user did with the window before the dialog of a case.
enum class TBefore { Nothing, ReplacingSave, FindSession, FindOpen };

struct TActivationCase {
    const char* Name;
    TBefore Before;
    bool OpenDialog; // the Open dialog of the input field's button, else Ctrl+S's Save dialog
    int Command;     // that closes it: IDOK saves or opens, IDCANCEL is Cancel or Esc
};

const TActivationCase ActivationCases[] = {
    {"SaveCancelled", TBefore::Nothing, false, IDCANCEL},
    {"Saved", TBefore::Nothing, false, IDOK},
    {"OpenCancelled", TBefore::Nothing, true, IDCANCEL},
    {"SaveCancelledAfterAReplacingSave", TBefore::ReplacingSave, false, IDCANCEL},
    {"OpenCancelledAfterAReplacingSave", TBefore::ReplacingSave, true, IDCANCEL},
    {"SaveCancelledAfterAFindSession", TBefore::FindSession, false, IDCANCEL},
    {"OpenedAfterAFindSession", TBefore::FindSession, true, IDOK},
    {"SaveCancelledWithTheFindDialogOpen", TBefore::FindOpen, false, IDCANCEL},
};

class DialogActivation : public MainWindowTest, public ::testing::WithParamInterface<TActivationCase> {
protected:
    // Ctrl+S, and the Save dialog answered with command (the question of replacing a file with Yes).
    void SaveThroughTheDialog(int command)
    {
        const TDialogCatcher catcher(command, L"Save Log As");
        PressInLoop({'S', Ctrl});
        ASSERT_FALSE(catcher.Seen().empty()) << "no Save dialog";
    }

    void FindSession()
    {
        PressInLoop({'F', Ctrl});
        const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextW(dialog, edt1, L"line");
        for (int i = 0; i < 20; ++i)
            SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        PressInLoop(TKey{VK_F3});
        if (GetParam().Before == TBefore::FindSession) {
            PostMessageW(GetDlgItem(dialog, edt1), WM_KEYDOWN, VK_ESCAPE, 1);
            Application().ProcessMessages();
            ASSERT_FALSE(IsWindow(dialog));
        }
        TOtherWindow::Activate(Form->Handle());
    }
};

// The window that opened a dialog is the active one once the dialog is closed, however it closes and
// whatever the user did before: typed keys go on reaching it, not another program.
TEST_P(DialogActivation, TheWindowIsActiveAgainWhenTheDialogCloses)
{
    const TActivationCase& c = GetParam();
    FillUnpack();
    std::wstring text;
    for (int i = 0; i < 50; ++i)
        text += L"line " + std::to_wstring(i) + L"\r\n";
    Form->mmoLog.Append(text);
    // Another program's window, behind Pellwick's, where a lost activation would go.
    const TOtherWindow other;
    TOtherWindow::Activate(Form->Handle());
    ASSERT_EQ(GetForegroundWindow(), Form->Handle());
    SetFocus(Form->diredtUnpack.InputHandle());
    if (c.Before == TBefore::ReplacingSave) {
        WriteFileBytes(Temp.Path() + L"Pellwick.log.txt", "old");
        SaveThroughTheDialog(IDOK);
        LetTheSaveEnd();
        ASSERT_EQ(ReadFileBytes(Temp.Path() + L"Pellwick.log.txt"), ToUtf8(text));
    } else if (c.Before == TBefore::FindSession || c.Before == TBefore::FindOpen) {
        FindSession();
    }
    SetFocus(Form->diredtUnpack.InputHandle());
    if (c.OpenDialog) {
        const TDialogCatcher catcher(c.Command);
        SendMessageW(Form->edtOpenFileUnpack.BrowseButton(), BM_CLICK, 0, 0);
        ASSERT_FALSE(catcher.Seen().empty()) << "no Open dialog";
    } else {
        SaveThroughTheDialog(c.Command);
    }
    Application().ProcessMessages();
    LetTheSaveEnd();
    EXPECT_EQ(GetForegroundWindow(), Form->Handle());
    EXPECT_EQ(GetActiveWindow(), Form->Handle());
    // Where it was; a path field whose button opened the dialog takes it, as after a path was chosen.
    EXPECT_EQ(GetFocus(), c.OpenDialog ? Form->edtOpenFileUnpack.InputHandle() : Form->diredtUnpack.InputHandle());
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogActivation, ::testing::ValuesIn(ActivationCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The frame of a button, a few pixels wide, where a default button's frame shows.
std::vector<std::uint32_t> ButtonFrame(HWND button)
{
    RECT client{};
    GetClientRect(button, &client);
    const TBitmap shown(client.right, client.bottom);
    const HDC dc = GetDC(button);
    BitBlt(shown.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(button, dc);
    constexpr int Width = 3;
    std::vector<std::uint32_t> frame;
    for (int y = 0; y < client.bottom; ++y) {
        const auto row = shown.Row(y);
        for (int x = 0; x < client.right; ++x)
            if (y < Width || y >= client.bottom - Width || x < Width || x >= client.right - Width)
                frame.push_back(row[static_cast<size_t>(x)]);
    }
    return frame;
}

struct TDefaultButtonCase {
    const char* Name;
    TControl& (*Focus)(TfrmMain& form);
    TButton& (*Default)(TfrmMain& form);
};

const TDefaultButtonCase DefaultButtonCases[] = {
    {"InAField", [](TfrmMain& f) -> TControl& { return f.edtOpenFileUnpack; }, [](TfrmMain& f) -> TButton& { return f.btnRun; }},
    {"InTheLog", [](TfrmMain& f) -> TControl& { return f.mmoLog; }, [](TfrmMain& f) -> TButton& { return f.btnRun; }},
    {"OnRun", [](TfrmMain& f) -> TControl& { return f.btnRun; }, [](TfrmMain& f) -> TButton& { return f.btnRun; }},
    {"OnClearLog", [](TfrmMain& f) -> TControl& { return f.btnClearLog; },
     [](TfrmMain& f) -> TButton& { return f.btnClearLog; }},
    {"OnExit", [](TfrmMain& f) -> TControl& { return f.btnExit; }, [](TfrmMain& f) -> TButton& { return f.btnExit; }},
};

class DefaultButtonTable : public MainWindowTest, public ::testing::WithParamInterface<TDefaultButtonCase> {};

// As in a dialog: the push button with the focus is the default one while it has it, and Run is,
// while the focus is elsewhere; only one button looks like the default.
TEST_P(DefaultButtonTable, TheDefaultButtonFollowsTheFocus)
{
    const TDefaultButtonCase& c = GetParam();
    // How a plain button's frame looks, with the focus in a field: Exit's, the size of Run's.
    SetFocus(Form->edtOpenFileUnpack.InputHandle());
    RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::vector<std::uint32_t> plain = ButtonFrame(Form->btnExit.Handle());
    // As a click puts it there.
    SetFocus(c.Focus(*Form).InputHandle());
    Application().ProcessMessages();
    RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (const TButton* button : {&Form->btnClearLog, &Form->btnRun, &Form->btnExit}) {
        const bool isDefault = button == &c.Default(*Form);
        EXPECT_EQ(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_TYPEMASK, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)
            << button->Name();
        EXPECT_EQ((SendMessageW(button->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0, isDefault)
            << button->Name();
    }
    // Run shows a plain frame whenever another button is the default one, and a default one else.
    EXPECT_EQ(ButtonFrame(Form->btnRun.Handle()) == plain, &c.Default(*Form) != &Form->btnRun);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultButtonTable, ::testing::ValuesIn(DefaultButtonCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// From button to button, then out of the buttons: Run is the only default one again.
TEST_F(MainWindowFocusTest, TheDefaultButtonComesBackToRunWhenTheFocusLeavesTheButtons)
{
    SetFocus(Form->btnExit.Handle());
    SetFocus(Form->btnClearLog.Handle());
    SetFocus(Form->diredtUnpack.InputHandle());
    EXPECT_EQ(GetWindowLongW(Form->btnRun.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    for (const TButton* other : {&Form->btnClearLog, &Form->btnExit})
        EXPECT_EQ(GetWindowLongW(other->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << other->Name();
}

// The button's handlers go with it: the focus it loses as its window goes is told to none of them.
TEST_F(MainWindowFocusTest, AFocusedButtonThatGoesCallsNoHandlerOfItsOwn)
{
    int calls = 0;
    SetFocus(Form->btnExit.Handle());
    ASSERT_EQ(GetFocus(), Form->btnExit.Handle());
    Form->btnExit.OnFocusMoved = [&calls](HWND) { ++calls; };
    Application().DestroyForms();
    EXPECT_EQ(calls, 0);
}

// Closing ends Pellwick, so it never comes from a stray key.
TEST_F(MainWindowFocusTest, EscapeLeavesTheWindowOpen)
{
    for (TControl* control : {static_cast<TControl*>(&Form->edtOpenFileUnpack), static_cast<TControl*>(&Form->mmoLog),
                              static_cast<TControl*>(&Form->btnRun)}) {
        SetFocus(control->InputHandle());
        PressInLoop(VK_ESCAPE);
        EXPECT_FALSE(Application().Terminated()) << control->Name();
        EXPECT_TRUE(IsWindowVisible(Form->Handle())) << control->Name();
    }
}

} // namespace
