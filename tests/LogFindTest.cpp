// Find in the log, through the system's own Find dialog, as a user would use it.
#include "CaseTables.h"
#include "ContextMenu.h"
#include "DialogCatcher.h"
#include "MainWindowFixture.h"
#include "WindowQueries.h"

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <string>
#include <vector>

namespace {

const wchar_t LogText[] = L"Unpacking component 1\r\nComponent 2 written\r\nthe components\r\nlast component";

// A key pressed in a window, through the message loop, where the window's shortcuts are.
void PressOn(HWND window, WPARAM key, bool control, bool shift = false)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = static_cast<BYTE>(control ? 0x80 : 0);
    keys[VK_SHIFT] = static_cast<BYTE>(shift ? 0x80 : 0);
    SetKeyboardState(keys);
    PostMessageW(window, WM_KEYDOWN, key, 1);
    Application().ProcessMessages();
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

void SetCheck(HWND dialog, int control, bool checked)
{
    SendDlgItemMessageW(dialog, control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

class LogFindTest : public MainWindowTest {
protected:
    HWND Log() const { return Form->mmoLog.Handle(); }

    // Ctrl+F in the log, and the dialog it opens.
    HWND OpenFind() const
    {
        PressOn(Log(), 'F', true);
        Application().ProcessMessages();
        return FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    }

    // Fills in the dialog and presses Find Next; gives the text of the message box it brought, if any.
    static std::wstring FindNext(HWND dialog, const std::wstring& what, bool matchCase, bool wholeWord, bool down)
    {
        SetDlgItemTextW(dialog, edt1, what.c_str());
        SetCheck(dialog, chx2, matchCase);
        SetCheck(dialog, chx1, wholeWord);
        SetCheck(dialog, rad1, !down);
        SetCheck(dialog, rad2, down);
        const TDialogCatcher catcher(IDOK, L"Pellwick");
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        const auto seen = catcher.Seen();
        return seen.empty() ? std::wstring() : seen.front().Text;
    }

    TTextPosition SelectionStart() const { return std::min(Form->mmoLog.Anchor(), Form->mmoLog.Caret()); }
};

constexpr size_t None = static_cast<size_t>(-1);

struct TFindCase {
    const char* Name;
    TTextPosition Caret;  // where the search starts
    const wchar_t* Later; // output that comes once the dialog is open
    const wchar_t* What;
    bool MatchCase;
    bool WholeWord;
    bool Down;
    TTextPosition Found; // line None: none, and a message box says so
    const wchar_t* Selected;
};

void PrintTo(const TFindCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TFindCase FindCases[] = {
    {"Down", {0, 0}, L"", L"component", false, false, true, {0, 10}, L"component"},
    {"DownFromTheCaret", {0, 11}, L"", L"component", false, false, true, {1, 0}, L"Component"},
    {"MatchCase", {0, 11}, L"", L"component", true, false, true, {2, 4}, L"component"},
    {"WholeWord", {1, 1}, L"", L"component", false, true, true, {3, 5}, L"component"},
    {"Up", {3, 0}, L"", L"component", false, false, false, {2, 4}, L"component"},
    {"UpWholeWordMatchCase", {3, 0}, L"", L"Component", true, true, false, {1, 0}, L"Component"},
    {"NotFound", {0, 0}, L"", L"dbRoot", false, false, true, {None, 0}, L"Cannot find \"dbRoot\""},
    {"UpToTheStartOnly", {0, 5}, L"", L"component", false, false, false, {None, 0}, L"Cannot find \"component\""},
    {"AcrossALineBreakIsNone", {0, 0}, L"", L"written the", false, false, true, {None, 0},
     L"Cannot find \"written the\""},
    {"InOutputThatCameLater", {3, 0}, L"\r\nUnpacked 7 files", L"unpacked 7", false, false, true, {4, 0},
     L"Unpacked 7"},
};

class LogFindTable : public LogFindTest, public ::testing::WithParamInterface<TFindCase> {};

TEST_P(LogFindTable, FindsInTheLogThroughTheFindDialog)
{
    const TFindCase& c = GetParam();
    Form->mmoLog.Append(LogText);
    Form->mmoLog.Select(c.Caret, c.Caret);
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    Form->mmoLog.Append(c.Later);
    const std::wstring box = FindNext(dialog, c.What, c.MatchCase, c.WholeWord, c.Down);
    if (c.Found.Line == None) {
        EXPECT_EQ(box, c.Selected);
        EXPECT_EQ(Form->mmoLog.Caret(), c.Caret);
        return;
    }
    EXPECT_EQ(box, L"");
    EXPECT_EQ(Form->mmoLog.SelectedText(), c.Selected);
    EXPECT_EQ(SelectionStart(), c.Found);
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays open for the next search";
}

INSTANTIATE_TEST_SUITE_P(Cases, LogFindTable, ::testing::ValuesIn(FindCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Any process can send the dialog's registered message with a number of its own: only the open
// dialog's own request searches, never a repeat of the last one.
TEST_F(LogFindTest, TheDialogsMessageWithAnotherNumberFindsNothing)
{
    Form->mmoLog.Append(LogText);
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FindNext(dialog, L"component", false, false, true), L"");
    ASSERT_EQ(SelectionStart(), (TTextPosition{0, 10}));
    const UINT find = RegisterWindowMessageW(FINDMSGSTRINGW);
    for (const LPARAM number : {LPARAM{0}, LPARAM{1}, LPARAM{0x12345678}}) {
        const TDialogCatcher catcher(IDOK, L"Pellwick");
        SendMessageW(Form->Handle(), find, 0, number);
        EXPECT_TRUE(catcher.Seen().empty()) << number;
        EXPECT_EQ(SelectionStart(), (TTextPosition{0, 10})) << number;
    }
    EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(LogFindTest, F3AndShiftF3FindAgainWithTheDialogClosed)
{
    Form->mmoLog.Append(LogText);
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FindNext(dialog, L"component", false, true, true), L"");
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    Application().ProcessMessages();
    ASSERT_FALSE(IsWindow(dialog));

    EXPECT_EQ(SelectionStart(), (TTextPosition{0, 10}));
    PressOn(Log(), VK_F3, false);
    EXPECT_EQ(SelectionStart(), (TTextPosition{1, 0}));
    PressOn(Log(), VK_F3, false);
    EXPECT_EQ(SelectionStart(), (TTextPosition{3, 5}));
    PressOn(Log(), VK_F3, false, true);
    EXPECT_EQ(SelectionStart(), (TTextPosition{1, 0}));
    {
        const TDialogCatcher catcher(IDOK, L"Pellwick");
        PressOn(Log(), VK_F3, false, true);
        PressOn(Log(), VK_F3, false, true);
        ASSERT_EQ(catcher.Seen().size(), 1u);
        EXPECT_EQ(catcher.Seen().front().Text, L"Cannot find \"component\"");
    }
    EXPECT_EQ(SelectionStart(), (TTextPosition{0, 10}));
}

struct TDirectionCase {
    const char* Name;
    bool ChosenDown; // in the dialog
    TTextPosition Found;      // by the dialog, from the caret at the start of line 2
    TTextPosition AfterF3;    // then by F3
    TTextPosition AfterShift; // then by Shift+F3
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TDirectionCase DirectionCases[] = {
    {"Down", true, {2, 4}, {3, 5}, {2, 4}},
    {"Up", false, {1, 0}, {0, 10}, {1, 0}},
};

class F3Direction : public LogFindTest, public ::testing::WithParamInterface<TDirectionCase> {};

// As in Notepad: F3 goes on the way the dialog last went, Shift+F3 the other way.
TEST_P(F3Direction, F3RepeatsTheDirectionLastChosenAndShiftF3GoesTheOtherWay)
{
    const TDirectionCase& c = GetParam();
    Form->mmoLog.Append(LogText);
    Form->mmoLog.Select({2, 0}, {2, 0});
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FindNext(dialog, L"component", false, false, c.ChosenDown), L"");
    EXPECT_EQ(SelectionStart(), c.Found);
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    Application().ProcessMessages();
    PressOn(Log(), VK_F3, false);
    EXPECT_EQ(SelectionStart(), c.AfterF3);
    PressOn(Log(), VK_F3, false, true);
    EXPECT_EQ(SelectionStart(), c.AfterShift);
}

INSTANTIATE_TEST_SUITE_P(Cases, F3Direction, ::testing::ValuesIn(DirectionCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The menu names each command's key from the same table that binds the keys.
TEST_F(LogFindTest, TheContextMenuShowsTheWindowsKeys)
{
    Form->mmoLog.Append(LogText);
    Form->mmoLog.Select({}, {});
    const std::vector<TMenuItemSeen> expected = {
        {L"&Copy\tCtrl+C", true}, {L"Select &All\tCtrl+A"}, {L""}, {L"&Find...\tCtrl+F"}, {L"Find &Next\tF3"}, {L"Find Pre&vious\tShift+F3"},
        {L"&Save Log As...\tCtrl+S"},
    };
    EXPECT_EQ(ContextMenuItems(Log()), expected);
}

struct TPlacementCase {
    const char* Name;
    int Dpi;
    bool Maximized; // no room beside the window: the log scrolls, or the dialog moves over it
    int Line;       // the line to find, of 400
};

const TPlacementCase PlacementCases[] = {
    {"InViewUnderTheDialog", 96, false, 3},
    {"MaximizedInViewUnderTheDialog", 96, true, 28},
    {"At96Dpi", 96, false, 300},
    {"At192Dpi", 192, false, 300},
    {"Maximized", 96, true, 300},
    {"MaximizedAt192Dpi", 192, true, 300},
    {"MaximizedLastLine", 96, true, 399},
};

class FindDialogPlacement : public LogFindTest, public ::testing::WithParamInterface<TPlacementCase> {};

// The dialog never covers the line of the match it found, which stays in view.
TEST_P(FindDialogPlacement, TheDialogLeavesTheMatchInSight)
{
    const TPlacementCase& c = GetParam();
    if (c.Dpi != 96)
        ChangeDpi(c.Dpi);
    if (c.Maximized)
        ShowWindow(Form->Handle(), SW_MAXIMIZE);
    Application().ProcessMessages();
    std::wstring text;
    for (int i = 0; i < 400; ++i)
        text += (i > 0 ? L"\r\nline " : L"line ") + std::to_wstring(i);
    Form->mmoLog.Append(text);
    Form->mmoLog.Select({}, {});
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FindNext(dialog, L"line " + std::to_wstring(c.Line), false, true, true), L"");
    ASSERT_EQ(SelectionStart(), (TTextPosition{static_cast<size_t>(c.Line), 0}));

    const int top = Form->mmoLog.TopLine();
    EXPECT_LE(top, c.Line);
    EXPECT_GT(top + Form->mmoLog.VisibleLines(), c.Line);
    const RECT view = Form->mmoLog.TextRect();
    const POINT at = Form->mmoLog.PointOf({static_cast<size_t>(c.Line), 0});
    const RECT line{view.left, at.y, view.right, at.y + Form->mmoLog.LineHeight()};
    RECT shown{};
    GetWindowRect(dialog, &shown);
    RECT covered{};
    EXPECT_FALSE(IntersectRect(&covered, &shown, &line))
        << "dialog " << shown.left << "," << shown.top << " to " << shown.right << "," << shown.bottom << "; line "
        << line.left << "," << line.top << " to " << line.right << "," << line.bottom;
    // Wholly on the monitor's work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT inside{};
    IntersectRect(&inside, &shown, &monitor.rcWork);
    EXPECT_TRUE(EqualRect(&inside, &shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, FindDialogPlacement, ::testing::ValuesIn(PlacementCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(LogFindTest, FindsDuringARunInOutputThatCameAfterTheDialogOpened)
{
    const std::wstring go = Temp.Path() + L"go";
    const std::wstring done = Temp.Path() + L"done";
    Script(L"out:started\\r\\n\nwaitfor:" + go + L"\nout:Unpacked 7 files\\r\\n\nwaitfor:" + done);
    FillUnpack();
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, edt1, L"unpacked");
    // The user searches while the tool runs, once its second line is in the log.
    const size_t length = (Echo(UnpackParams()) + L"started\r\nUnpacked 7 files\r\n").size();
    std::thread user = Later(100, [&] {
        WriteFileBytes(go, "");
        for (int waited = 0; waited < 10000 && static_cast<size_t>(SendMessageW(Log(), WM_GETTEXTLENGTH, 0, 0)) < length;
             waited += 20)
            Sleep(20);
        SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        WriteFileBytes(done, "");
    });
    Click(Form->btnRun);
    user.join();
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"Unpacked");
    EXPECT_EQ(SelectionStart(), (TTextPosition{2, 0}));
    EXPECT_EQ(Form->mmoLog.Line(3), L"<< ExitCode = 0");
}

TEST_F(LogFindTest, AMatchFarDownIsScrolledIntoView)
{
    std::wstring text;
    for (int i = 0; i < 5000; ++i)
        text += L"line " + std::to_wstring(i) + L"\r\n";
    Form->mmoLog.Append(text + L"the end");
    Form->mmoLog.Select({}, {});
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FindNext(dialog, L"line 4321", false, true, true), L"");
    const int top = Form->mmoLog.TopLine();
    EXPECT_LE(top, 4321);
    EXPECT_GT(top + Form->mmoLog.VisibleLines(), 4321);
}

TEST_F(LogFindTest, TheDialogsKeysWorkThroughTheMessageLoop)
{
    Form->mmoLog.Append(LogText);
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    // Esc in the dialog's field closes it, as the dialog manager does it for a modeless dialog.
    PostMessageW(GetDlgItem(dialog, edt1), WM_KEYDOWN, VK_ESCAPE, 1);
    Application().ProcessMessages();
    EXPECT_FALSE(IsWindow(dialog));
}

// As Notepad's Edit menu has it: Find Next goes on from the selection, in the direction last chosen.
TEST_F(LogFindTest, FindNextAndPreviousFromTheContextMenu)
{
    Form->mmoLog.Append(LogText);
    Form->mmoLog.Select({}, {});
    const HWND dialog = OpenFind();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FindNext(dialog, L"component", false, false, true), L"");
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    Application().ProcessMessages();
    ChooseFromContextMenu(Log(), 'N');
    Application().ProcessMessages();
    EXPECT_EQ(SelectionStart(), (TTextPosition{1, 0}));
    ChooseFromContextMenu(Log(), 'V');
    Application().ProcessMessages();
    EXPECT_EQ(SelectionStart(), (TTextPosition{0, 10}));
}

TEST_F(LogFindTest, FindOpensFromTheContextMenu)
{
    Form->mmoLog.Append(LogText);
    Form->mmoLog.Select({0, 10}, {0, 19});
    ChooseFromContextMenu(Log(), 'F');
    Application().ProcessMessages();
    const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, edt1)), L"component") << "the selection is what to find";
}

} // namespace
