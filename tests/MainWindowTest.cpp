#include "DialogCatcher.h"
#include "MainWindowFixture.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

namespace {

TEST_F(MainWindowTest, StateAtStart)
{
    EXPECT_EQ(GetWindowTextLengthW(Form->Handle()), 8);
    RECT client{};
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.right, 559);
    EXPECT_EQ(client.bottom, 316);
    EXPECT_EQ(Form->pgc1.ActivePageIndex(), 0);
    EXPECT_TRUE(IsWindowVisible(Form->tsUnpack.Handle()));
    EXPECT_FALSE(IsWindowVisible(Form->tsPack.Handle()));
    EXPECT_EQ(Form->cbbType.ItemIndex(), 0);
    EXPECT_EQ(Form->cbbType.Text(), L"XML");
    EXPECT_EQ(Form->edtOpenFileUnpack.Text(), L"");
    EXPECT_EQ(Form->diredtUnpack.Text(), L"");
    EXPECT_EQ(Form->diredtPack.Text(), L"");
    EXPECT_EQ(Form->edtOutFilePack.Text(), L"");
    EXPECT_EQ(Form->mmoLog.Text(), L"");
    EXPECT_TRUE(Form->btnRun.Enabled());
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form->btnRun.Handle(), WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.lfHeight, -11);
}

TEST_F(MainWindowTest, TabsSwitchPages)
{
    ClickTab(1);
    EXPECT_EQ(Form->pgc1.ActivePageIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(Form->tsPack.Handle()));
    EXPECT_FALSE(IsWindowVisible(Form->tsUnpack.Handle()));
    ClickTab(0);
    EXPECT_TRUE(IsWindowVisible(Form->tsUnpack.Handle()));
}

TEST_F(MainWindowTest, AnchorsHoldWhenResized)
{
    RECT frame{};
    GetWindowRect(Form->Handle(), &frame);
    SetWindowPos(Form->Handle(), nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 100,
                 SWP_NOMOVE | SWP_NOZORDER);
    const auto boundsOf = [this](HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT client{};
    GetClientRect(Form->Handle(), &client);
    ASSERT_EQ(client.right, 759);
    ASSERT_EQ(client.bottom, 416);
    const RECT exit = boundsOf(Form->btnExit.Handle());
    EXPECT_EQ(exit.left, 676);
    EXPECT_EQ(exit.top, 383);
    EXPECT_EQ(boundsOf(Form->btnClearLog.Handle()).left, 8);
    EXPECT_EQ(boundsOf(Form->btnClearLog.Handle()).top, 383);
    const RECT log = boundsOf(Form->mmoLog.Handle());
    EXPECT_EQ(log.right - log.left, 760);
    EXPECT_EQ(log.bottom - log.top, 260);
    const RECT pages = boundsOf(Form->pgc1.Handle());
    EXPECT_EQ(pages.right - pages.left, 762);
    EXPECT_EQ(pages.bottom - pages.top, 124);
    const RECT input = boundsOf(Form->edtOpenFileUnpack.Handle());
    EXPECT_EQ(input.right - input.left, 748);
    ClickTab(1);
    const RECT type = boundsOf(Form->cbbType.Handle());
    const RECT packInput = boundsOf(Form->diredtPack.Handle());
    EXPECT_EQ(type.left - packInput.right, 441 - 435);
    EXPECT_EQ(packInput.right - packInput.left, 632);
}

struct TMessageCase {
    const char* Name;
    int Page;
    bool UnpackInput;
    const wchar_t* UnpackOutput;
    const wchar_t* PackInput;
    const wchar_t* PackOutput;
    const wchar_t* Message;
};

void PrintTo(const TMessageCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TMessageCase MessageCases[] = {
    {"UnpackNoInput", 0, false, L"out", L"", L"", L"Please, select input dbRoot.v5 file first!"},
    {"UnpackNoOutput", 0, true, L" ", L"", L"", L"Please, set output folder first!"},
    {"PackNoOutput", 1, false, L"", L"", L"", L"Please, set output file name first!"},
    {"PackNoComponents", 1, false, L"", L"nowhere", L"new.v5", L"Please, set folder with components first!"},
};

class MessageTable : public MainWindowTest, public ::testing::WithParamInterface<TMessageCase> {};

TEST_P(MessageTable, ShownInErrorBoxLogUntouched)
{
    const TMessageCase& c = GetParam();
    Form->mmoLog.Append(L"earlier output\r\n");
    ClickTab(c.Page);
    if (c.UnpackInput)
        Type(Form->edtOpenFileUnpack, Input());
    Type(Form->diredtUnpack, c.UnpackOutput);
    Type(Form->diredtPack, c.PackInput);
    Type(Form->edtOutFilePack, c.PackOutput);
    TDialogCatcher catcher;
    Click(Form->btnRun);
    const auto seen = catcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Caption, L"Error");
    EXPECT_EQ(seen[0].Text, c.Message);
    EXPECT_EQ(Form->mmoLog.Text(), L"earlier output\r\n");
    EXPECT_TRUE(Form->btnRun.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageTable, ::testing::ValuesIn(MessageCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(MainWindowTest, RunLogsEchoToolLinesAndExitLine)
{
    Form->mmoLog.Append(L"from an earlier run\r\n");
    Script(L"out:Unpacking\\r\\n\nout:half a \nout:line\\r\\nlast\\r\\n\nexit:0");
    FillUnpack();
    Click(Form->btnRun);
    EXPECT_EQ(Form->mmoLog.Text(),
              Echo(UnpackParams()) + L"Unpacking\r\nhalf a line\r\nlast\r\n<< ExitCode = 0\r\n");
    EXPECT_TRUE(Form->btnRun.Enabled());
}

TEST_F(MainWindowTest, PackRunPassesTypeSwitch)
{
    CreateFolders(Temp.Path() + L"components");
    ClickTab(1);
    Form->cbbType.SetItemIndex(1);
    Type(Form->diredtPack, Temp.Path() + L"components");
    Type(Form->edtOutFilePack, Temp.Path() + L"new.v5");
    Script(L"out:packed\\r\\n\nexit:7");
    Click(Form->btnRun);
    EXPECT_EQ(Form->mmoLog.Text(), Echo(L"pack --proto " + Temp.Path() + L"components\\ " + Temp.Path() + L"new.v5") +
                                       L"packed\r\n<< ExitCode = 7\r\n");
}

TEST_F(MainWindowTest, RunDisabledAndTaskbarBusyWhileRunning)
{
    Script(L"sleep:600");
    FillUnpack();
    bool enabledDuringRun = true;
    bool busyDuringRun = false;
    std::thread probe = Later(300, [&] {
        enabledDuringRun = IsWindowEnabled(Form->btnRun.Handle()) != FALSE;
        busyDuringRun = Form->Taskbar().Busy();
    });
    EXPECT_FALSE(Form->Taskbar().Busy());
    Click(Form->btnRun);
    probe.join();
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(busyDuringRun);
    EXPECT_TRUE(Form->btnRun.Enabled());
    EXPECT_FALSE(Form->Taskbar().Busy());
}

TEST_F(MainWindowTest, ClearLogDuringRunLaterOutputGoesOn)
{
    Script(L"out:before\\r\\n\nsleep:1000\nout:after\\r\\n");
    FillUnpack();
    std::thread user = Later(0, [this] {
        for (int waited = 0; waited < 200 && Form->mmoLog.Text().find(L"before") == std::wstring::npos; ++waited)
            Sleep(20);
        Click(Form->btnClearLog);
    });
    Click(Form->btnRun);
    user.join();
    EXPECT_EQ(Form->mmoLog.Text(), L"after\r\n<< ExitCode = 0\r\n");
}

TEST_F(MainWindowTest, ExitDuringRunWaitsForTheTool)
{
    Script(L"out:working\\r\\n\nsleep:800\nout:finished\\r\\n\nexit:0");
    FillUnpack();
    bool windowDuringRun = false;
    bool exitEnabledWhileClosing = true;
    wchar_t caption[100] = L"";
    std::thread user = Later(300, [&] {
        Click(Form->btnExit);
        Sleep(100);
        windowDuringRun = IsWindowVisible(Form->Handle()) != FALSE;
        exitEnabledWhileClosing = IsWindowEnabled(Form->btnExit.Handle()) != FALSE;
        GetWindowTextW(Form->Handle(), caption, 100);
    });
    Click(Form->btnRun);
    user.join();
    EXPECT_TRUE(windowDuringRun);
    EXPECT_FALSE(exitEnabledWhileClosing);
    EXPECT_STREQ(caption, L"Pellwick (closes when the packer tool has finished)");
    EXPECT_TRUE(Form->mmoLog.Text().ends_with(L"finished\r\n<< ExitCode = 0\r\n"));
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(MainWindowTest, ExceptionFromRunIsReportedAndRunEnabledAgain)
{
    FillUnpack();
    const std::wstring echo = Echo(UnpackParams());
    SendMessageW(Form->mmoLog.Handle(), EM_SETLIMITTEXT, echo.size() + 20, 0);
    Script(L"repeat:10:0123456789\nout:\\r\\n");
    TDialogCatcher catcher;
    Click(Form->btnRun);
    const auto seen = catcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Caption, L"Pellwick");
    EXPECT_EQ(seen[0].Text, L"Text exceeds memo capacity.");
    EXPECT_EQ(Form->mmoLog.Text(), echo);
    EXPECT_TRUE(Form->btnRun.Enabled());
    EXPECT_FALSE(Form->Taskbar().Busy());
}

TEST_F(MainWindowTest, LogHoldsMoreThanAnEditBoxsDefault)
{
    Script(L"bulk:200000:100");
    FillUnpack();
    Click(Form->btnRun);
    EXPECT_GT(Form->mmoLog.Text().size(), 200000u);
    EXPECT_TRUE(Form->mmoLog.Text().ends_with(L"<< ExitCode = 0\r\n"));
}





TEST_F(MainWindowTest, LogShowsItsLastLineAfterARun)
{
    Script(L"bulk:100000:100");
    FillUnpack();
    Click(Form->btnRun);
    Sleep(150);
    Application().ProcessMessages();
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Form->mmoLog.Handle(), SB_VERT, &info);
    EXPECT_EQ(info.nMax, Form->mmoLog.LineCount() - 1);
    EXPECT_EQ(info.nPos + static_cast<int>(info.nPage), info.nMax + 1);
}


// Explorer's drop of files onto the window, at a point of its client area.
void DropFiles(HWND form, POINT at, const std::vector<std::wstring>& paths)
{
    std::wstring list;
    for (const auto& path : paths)
        list += path + L'\0';
    list += L'\0';
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = at;
    header->fWide = TRUE;
    std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(header + 1));
    GlobalUnlock(memory);
    SendMessageW(form, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

POINT CentreIn(HWND form, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(form, &centre);
    return centre;
}


TEST_F(MainWindowTest, DroppedPathGoesToTheFieldUnderIt)
{
    const std::wstring first = Temp.Path() + L"first.v5";
    DropFiles(Form->Handle(), CentreIn(Form->Handle(), Form->diredtUnpack.InputHandle()),
              {first, Temp.Path() + L"second.v5"});
    EXPECT_EQ(Form->diredtUnpack.Text(), first);
    EXPECT_EQ(Form->edtOpenFileUnpack.Text(), L"");
    DropFiles(Form->Handle(), CentreIn(Form->Handle(), Form->mmoLog.Handle()), {first});
    EXPECT_EQ(Form->mmoLog.Text(), L"");
    ClickTab(1);
    DropFiles(Form->Handle(), CentreIn(Form->Handle(), Form->edtOutFilePack.InputHandle()), {Temp.Path()});
    EXPECT_EQ(Form->edtOutFilePack.Text(), Temp.Path());
}

TEST_F(MainWindowTest, NeverSmallerThanDesigned)
{
    SetWindowPos(Form->Handle(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.right, 559);
    EXPECT_EQ(client.bottom, 316);
}




BOOL CALLBACK FindSuggestions(HWND window, LPARAM context)
{
    wchar_t windowClass[64];
    GetClassNameW(window, windowClass, 64);
    if (IsWindowVisible(window) && std::wstring(windowClass) == L"Auto-Suggest Dropdown") {
        *reinterpret_cast<bool*>(context) = true;
        return FALSE;
    }
    return TRUE;
}

// Wine's shell has no path completion (SHAutoComplete answers S_FALSE there), so this runs on Windows only.
TEST_F(MainWindowTest, TypingAPathOffersCompletions)
{
    const HWND probe = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HRESULT completion = SHAutoComplete(probe, SHACF_FILESYS_DIRS);
    DestroyWindow(probe);
    if (completion != S_OK)
        GTEST_SKIP() << "the platform offers no path completion";

    CreateFolders(Temp.Path() + L"completion-target");
    SetFocus(Form->diredtUnpack.InputHandle());
    for (const wchar_t c : Temp.Path() + L"completion-t")
        SendMessageW(Form->diredtUnpack.InputHandle(), WM_CHAR, c, 1);
    bool offered = false;
    for (int waited = 0; waited < 40 && !offered; ++waited) {
        Sleep(50);
        Application().ProcessMessages();
        EnumWindows(FindSuggestions, reinterpret_cast<LPARAM>(&offered));
    }
    EXPECT_TRUE(offered);
}

} // namespace

namespace {

RECT BoundsIn(HWND form, HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// What the system sends when the window moves to a monitor of another DPI, here 200%.
TEST_F(MainWindowTest, NewDpiScalesLayoutFontAndButtons)
{
    // The suggested rectangle: the new client size inside the frame this window has now.
    RECT window{};
    RECT before{};
    GetWindowRect(Form->Handle(), &window);
    GetClientRect(Form->Handle(), &before);
    const RECT frame{40, 30, 40 + 1118 + (window.right - window.left) - before.right,
                     30 + 632 + (window.bottom - window.top) - before.bottom};
    SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&frame));

    RECT client{};
    GetClientRect(Form->Handle(), &client);
    EXPECT_EQ(client.right, 1118);
    EXPECT_EQ(client.bottom, 632);
    const RECT run = BoundsIn(Form->Handle(), Form->btnRun.Handle());
    EXPECT_EQ(run.left, 776);
    EXPECT_EQ(run.top, 566);
    EXPECT_EQ(run.right - run.left, 150);
    EXPECT_EQ(run.bottom - run.top, 50);
    const RECT log = BoundsIn(Form->Handle(), Form->mmoLog.Handle());
    EXPECT_EQ(log.top, 234);
    EXPECT_EQ(log.right - log.left, 1120);
    EXPECT_EQ(log.bottom - log.top, 320);
    const RECT browse = BoundsIn(Form->Handle(), Form->edtOpenFileUnpack.BrowseButton());
    EXPECT_EQ(browse.right - browse.left, 36);
    EXPECT_EQ(browse.bottom - browse.top, 42);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form->btnRun.Handle(), WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -22);
}

} // namespace
