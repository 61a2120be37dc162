// Tests that need the keyboard focus or the clipboard, which windows of other programs can take:
// they run while no other test runs.
#include "DialogCatcher.h"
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
    PostMessageW(Form->btnRun.Handle(), WM_KEYUP, VK_SPACE, 0xC0000001);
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
    EXPECT_EQ(whileClosing, Form->edtOpenFileUnpack.InputHandle());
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

struct TFieldCase {
    const char* Name;
    int Page;
    const wchar_t* UnpackOutput;
    const wchar_t* PackInput;
    const wchar_t* PackOutput;
    TBrowseEdit& (*Field)(TfrmMain& form);
};

void PrintTo(const TFieldCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TFieldCase FieldCases[] = {
    {"UnpackNoInput", 0, L"out", L"", L"", [](TfrmMain& f) -> TBrowseEdit& { return f.edtOpenFileUnpack; }},
    {"UnpackNoOutput", 0, L" ", L"", L"", [](TfrmMain& f) -> TBrowseEdit& { return f.diredtUnpack; }},
    {"PackNoOutput", 1, L"", L"nowhere", L"", [](TfrmMain& f) -> TBrowseEdit& { return f.edtOutFilePack; }},
    {"PackNoComponents", 1, L"", L"nowhere", L"new.v5", [](TfrmMain& f) -> TBrowseEdit& { return f.diredtPack; }},
};

class FieldTable : public MainWindowTest, public ::testing::WithParamInterface<TFieldCase> {};

TEST_P(FieldTable, AfterTheMessageTheFocusIsInTheField)
{
    const TFieldCase& c = GetParam();
    ClickTab(c.Page);
    if (c.Page == 0 && c.UnpackOutput[0] == L' ')
        Type(Form->edtOpenFileUnpack, Input());
    Type(Form->diredtUnpack, c.UnpackOutput);
    Type(Form->diredtPack, c.PackInput);
    Type(Form->edtOutFilePack, c.PackOutput);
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

INSTANTIATE_TEST_SUITE_P(Cases, FieldTable, ::testing::ValuesIn(FieldCases),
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

void PrintTo(const TBrowseKeyCase& c, std::ostream* out)
{
    *out << c.Name;
}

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

} // namespace
