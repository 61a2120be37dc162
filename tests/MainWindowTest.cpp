#include "Bitmap.h"
#include "CaseTables.h"
#include "DialogCatcher.h"
#include "MainWindowFixture.h"
#include "RunMessageTable.h"
#include "SelectionLook.h"
#include "TextMeasure.h"
#include "WindowQueries.h"
#include "vcl_LogColours.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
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

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

using MessageTable = RunMessageTable;

TEST_P(MessageTable, ShownInErrorBoxLogUntouched)
{
    const TRunMessageCase& c = GetParam();
    Form->mmoLog.Append(L"earlier output\r\n");
    FillFields();
    TDialogCatcher catcher;
    Click(Form->btnRun);
    const auto seen = catcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Caption, L"Error");
    EXPECT_EQ(seen[0].Text, c.Message);
    EXPECT_EQ(Form->mmoLog.Text(), L"earlier output\r\n");
    EXPECT_TRUE(Form->btnRun.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageTable, ::testing::ValuesIn(RunMessageCases),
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

TEST_F(MainWindowTest, ProgressWithoutLineBreaksGrowsOnOneLine)
{
    Script(L"out:Unpacking\\r\\n\nevery:12:30:.\nout: done\\r\\n\nexit:0");
    FillUnpack();
    Click(Form->btnRun);
    EXPECT_EQ(Form->mmoLog.Text(), Echo(UnpackParams()) + L"Unpacking\r\n............ done\r\n<< ExitCode = 0\r\n");
}

TEST_F(MainWindowTest, LogShowsBlankLinesAndProgressAsWritten)
{
    Script(L"out:a\\r\\n\\r\\n\nsleep:300\nout:\\r\\nb\\r\\n10%\nsleep:300\nout:\\r50%\nsleep:300\n"
           L"out:\\r100%\\r\\n\nexit:0");
    FillUnpack();
    Click(Form->btnRun);
    EXPECT_EQ(Form->mmoLog.Text(), Echo(UnpackParams()) + L"a\r\n\r\n\r\nb\r\n100%\r\n<< ExitCode = 0\r\n");
}

// The last line of the log each time the window's thread looked, during a run.
struct TLastLines {
    static inline TfrmMain* Form = nullptr;
    static inline std::vector<std::wstring> Seen;

    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD)
    {
        const std::wstring text = Form->mmoLog.Text();
        const size_t lineStart = text.rfind(L"\r\n", text.size() > 2 ? text.size() - 3 : 0);
        Seen.push_back(text.substr(lineStart == std::wstring::npos ? 0 : lineStart + 2));
    }
};

// An archiver's progress: each update one write of a CR, blanks, a CR and the new state. A console
// never shows the line blank, nor does the log, looked at every few milliseconds while it comes.
TEST_F(MainWindowTest, ProgressBlankedAndDrawnInOneWriteNeverShowsBlank)
{
    const std::wstring blanks(30, L' ');
    Script(L"out:  0% 1 - a.bin\nevery:60:10:\\r" + blanks + L"\\r 42% 7 - b.bin\nout:\\r\\n\nexit:0");
    FillUnpack();
    TLastLines::Form = Form;
    TLastLines::Seen.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, TLastLines::Look);
    Click(Form->btnRun);
    KillTimer(nullptr, timer);
    EXPECT_EQ(Form->mmoLog.Text(), Echo(UnpackParams()) + L" 42% 7 - b.bin\r\n<< ExitCode = 0\r\n");
    int progress = 0;
    for (const std::wstring& line : TLastLines::Seen) {
        const bool blank = line.find_first_not_of(L" \r\n") == std::wstring::npos;
        progress += line.find(L"42%") != std::wstring::npos ? 1 : 0;
        EXPECT_FALSE(blank && progress > 0) << "the progress line showed blank";
    }
    EXPECT_GT(progress, 20) << "the progress line was looked at while it came";
}

TEST_F(MainWindowTest, LogTakesALoneCrAsAReturnToTheLineStart)
{
    const struct {
        std::vector<std::wstring> Pieces;
        std::wstring Text;
        int Lines;
    } cases[] = {
        {{L"10%\r20%\r30%\r\n"}, L"30%\r\n", 2},
        {{L"first\r\n10%", L"\r100%", L"\r\n"}, L"first\r\n100%\r\n", 3},
        {{L"half", L"\r\r\nnext"}, L"half\r\nnext", 2},
        {{L"half", L"\r\r", L"new"}, L"new", 1},
        {{L"a\r\n\r\n\r\nb"}, L"a\r\n\r\n\r\nb", 4},
        {{L"one\ntwo"}, L"one\r\ntwo", 2},
    };
    for (const auto& c : cases) {
        Form->mmoLog.Clear();
        for (const auto& piece : c.Pieces)
            Form->mmoLog.Append(piece);
        EXPECT_EQ(Form->mmoLog.Text(), c.Text) << ::testing::PrintToString(c.Pieces);
        EXPECT_EQ(Form->mmoLog.LineCount(), c.Lines) << ::testing::PrintToString(c.Pieces);
    }
}

TEST_F(MainWindowTest, SelectionOnAReplacedLineStaysInsideIt)
{
    Form->mmoLog.Append(L"first\r\nprogress 10%");
    Form->mmoLog.Select({1, 4}, {1, 12});
    Form->mmoLog.Append(L"\r50%");
    EXPECT_LE(Form->mmoLog.Anchor().Column, Form->mmoLog.Line(1).size());
    EXPECT_LE(Form->mmoLog.Caret().Column, Form->mmoLog.Line(1).size());
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"");
    RedrawWindow(Form->mmoLog.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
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

TEST_F(MainWindowTest, FullLogKeepsTheToolGoingAndIsReportedOnceAfterTheRun)
{
    FillUnpack();
    const std::wstring echo = Echo(UnpackParams());
    SendMessageW(Form->mmoLog.Handle(), EM_SETLIMITTEXT, echo.size() + 100, 0);
    const std::wstring done = Temp.Path() + L"done";
    Script(L"out:fits\\r\\n\nrepeat:10:0123456789\nout:\\r\\n\ntouch:" + done + L"\nexit:5");
    TDialogCatcher catcher;
    Click(Form->btnRun);
    EXPECT_TRUE(GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES) << "the run ended before the tool";
    const auto seen = catcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Caption, L"Pellwick");
    EXPECT_EQ(seen[0].Text, L"Text exceeds memo capacity.");
    EXPECT_EQ(Form->mmoLog.Text(), echo + L"fits\r\n<< ExitCode = 5\r\n");
    EXPECT_TRUE(Form->btnRun.Enabled());
    EXPECT_FALSE(Form->Taskbar().Busy());
}

TEST_F(MainWindowTest, ClearLogMakesRoomInAFullLogDuringTheRun)
{
    FillUnpack();
    const std::wstring echo = Echo(UnpackParams());
    SendMessageW(Form->mmoLog.Handle(), EM_SETLIMITTEXT, echo.size() + 100, 0);
    const std::wstring written = Temp.Path() + L"written";
    const std::wstring cleared = Temp.Path() + L"cleared";
    // What fills the log but for a few characters, a line that doesn't fit, and one that fits only once
    // the log has been cleared.
    Script(L"out:01234567890123456789\\r\\n\nrepeat:10:0123456789\nout:\\r\\n\ntouch:" + written + L"\nwaitfor:" + cleared +
           L"\nout:after the log was cleared\\r\\n");
    std::thread user = Later(0, [&] {
        for (int waited = 0; waited < 2000 && GetFileAttributesW(written.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited)
            Sleep(10);
        Sleep(300);
        // Not waiting for ever: a run that ended early would not take the click.
        SendMessageTimeoutW(Form->btnClearLog.Handle(), BM_CLICK, 0, 0, SMTO_NORMAL, 5000, nullptr);
        WriteFileBytes(cleared, "");
    });
    TDialogCatcher catcher;
    Click(Form->btnRun);
    user.join();
    EXPECT_EQ(catcher.Seen().size(), 1u);
    EXPECT_EQ(Form->mmoLog.Text(), L"after the log was cleared\r\n<< ExitCode = 0\r\n");
}

// Stands in for the runner where a run needs no program: its run is the test's call.
class TStandInRunner final : public IConsoleAppRunner {
public:
    explicit TStandInRunner(std::function<unsigned long()> run) : FRun(std::move(run)) {}
    unsigned long Run(const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        ++Runs;
        return FRun();
    }

    int Runs = 0;

private:
    std::function<unsigned long()> FRun;
};

TEST_F(MainWindowTest, InsideARunRunStartsNothingAndTheTaskbarShowsTheRun)
{
    FillUnpack();
    bool runEnabled = true;
    bool busy = false;
    auto standIn = std::make_unique<TStandInRunner>([&] {
        runEnabled = Form->btnRun.Enabled();
        busy = Form->Taskbar().Busy();
        // Run asked for again inside the run: by a click posted to the disabled button, by the
        // notification a click sends, and by Enter in a field.
        PostMessageW(Form->btnRun.Handle(), BM_CLICK, 0, 0);
        SendMessageW(Form->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Form->btnRun.Handle()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(Form->btnRun.Handle()));
        SetFocus(Form->edtOpenFileUnpack.InputHandle());
        PostMessageW(Form->edtOpenFileUnpack.InputHandle(), WM_KEYDOWN, VK_RETURN, 0);
        Application().ProcessMessages();
        return 2ul;
    });
    const TStandInRunner& runner = *standIn;
    Form->UseRunner(std::move(standIn));
    Click(Form->btnRun);
    EXPECT_EQ(runner.Runs, 1);
    EXPECT_FALSE(runEnabled);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(Form->btnRun.Enabled());
    EXPECT_FALSE(Form->Taskbar().Busy());
    EXPECT_EQ(Form->Taskbar().State(), TTaskbarProgress::TState::Error) << "the run ended with 2";
}

TEST_F(MainWindowTest, RunClickedDuringARunStartsNoSecondRun)
{
    Script(L"out:once\\r\\n\nsleep:600\nexit:0");
    FillUnpack();
    std::thread user = Later(200, [this] { PostMessageW(Form->btnRun.Handle(), BM_CLICK, 0, 0); });
    Click(Form->btnRun);
    user.join();
    EXPECT_EQ(Form->mmoLog.Text(), Echo(UnpackParams()) + L"once\r\n<< ExitCode = 0\r\n");
}

TEST_F(MainWindowTest, LogHoldsMoreThanAnEditBoxsDefault)
{
    Script(L"bulk:200000:100");
    FillUnpack();
    Click(Form->btnRun);
    EXPECT_GT(Form->mmoLog.Text().size(), 200000u);
    EXPECT_TRUE(Form->mmoLog.Text().ends_with(L"<< ExitCode = 0\r\n"));
}

const wchar_t ModalCaption[] = L"A modal loop during the run";

void CALLBACK OpenModalLoop(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    MessageBoxW(nullptr, L"The run goes on beneath this box.", ModalCaption, MB_OK);
}

TEST_F(MainWindowTest, LogShowsOutputWhileAModalLoopIsOpen)
{
    // The tool writes its line only once the box is open, and ends only once it has closed.
    const std::wstring boxOpen = Temp.Path() + L"box-open";
    const std::wstring boxClosed = Temp.Path() + L"box-closed";
    Script(L"waitfor:" + boxOpen + L"\nout:written beneath the box\\r\\n\nwaitfor:" + boxClosed);
    FillUnpack();
    bool boxSeen = false;
    bool shownBeneathTheBox = false;
    std::thread user = Later(0, [&] {
        HWND box = nullptr;
        for (int waited = 0; waited < 2000 && !box; ++waited) {
            Sleep(10);
            box = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", ModalCaption);
        }
        boxSeen = box != nullptr;
        WriteFileBytes(boxOpen, "");
        for (int waited = 0; waited < 2000 && !shownBeneathTheBox; ++waited) {
            Sleep(10);
            shownBeneathTheBox = Form->mmoLog.Text().find(L"written beneath the box") != std::wstring::npos;
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        WriteFileBytes(boxClosed, "");
    });
    SetTimer(nullptr, 0, 10, OpenModalLoop);
    Click(Form->btnRun);
    user.join();
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(shownBeneathTheBox);
    EXPECT_TRUE(Form->mmoLog.Text().ends_with(L"written beneath the box\r\n<< ExitCode = 0\r\n"));
}

TEST_F(MainWindowTest, LogCopiesOnlyWhatFitsTheCallersBuffer)
{
    const std::wstring all = L"first line\r\nsecond\r\nthird";
    Form->mmoLog.Append(all);
    for (const size_t room : {1u, 2u, 11u, 12u, 13u, 14u, 26u, 100u}) {
        std::vector<wchar_t> buffer(room + 8, L'#');
        const LRESULT copied =
            SendMessageW(Form->mmoLog.Handle(), WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer.data()));
        const std::wstring expected = all.substr(0, room - 1);
        EXPECT_EQ(static_cast<size_t>(copied), expected.size()) << room;
        EXPECT_EQ(std::wstring(buffer.data()), expected) << room;
        EXPECT_EQ(buffer[room], L'#') << "written past the buffer of " << room;
    }
}





TEST_F(MainWindowTest, LogShowsItsLastLineAfterARun)
{
    Script(L"bulk:100000:100");
    FillUnpack();
    Click(Form->btnRun);
    LetTheLogCatchUp();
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

// Memory of this process that holds no drop of a path: the drop does nothing, and the memory stays.
TEST_F(MainWindowTest, MemoryThatIsNoDropChangesNothing)
{
    struct TBadDrop {
        const char* Name;
        size_t Size;         // of the memory
        DWORD FilesAt;       // the header's offset of the paths
        std::wstring Paths;  // written at that offset where it fits
    };
    const TBadDrop cases[] = {
        {"SmallerThanTheHeader", sizeof(DROPFILES) - 4, sizeof(DROPFILES), L""},
        {"PathsBeyondTheMemory", sizeof(DROPFILES) + 16, 4096, L""},
        {"PathsInsideTheHeader", sizeof(DROPFILES) + 16, 2, L""},
        {"PathWithNoEnd", sizeof(DROPFILES) + 8, sizeof(DROPFILES), L"C:\\x"},
        {"EmptyFirstPath", sizeof(DROPFILES) + 8, sizeof(DROPFILES), std::wstring(L"\0C:\\x", 5)},
    };
    const POINT at = CentreIn(Form->Handle(), Form->diredtUnpack.InputHandle());
    for (const TBadDrop& c : cases) {
        const HGLOBAL memory = GlobalAlloc(GHND, c.Size);
        auto* const bytes = static_cast<unsigned char*>(GlobalLock(memory));
        if (c.Size >= sizeof(DROPFILES)) {
            DROPFILES header{};
            header.pFiles = c.FilesAt;
            header.pt = at;
            header.fWide = TRUE;
            std::memcpy(bytes, &header, sizeof(header));
            const size_t room = c.Size > c.FilesAt ? c.Size - c.FilesAt : 0;
            std::copy_n(reinterpret_cast<const unsigned char*>(c.Paths.data()),
                        std::min(room, c.Paths.size() * sizeof(wchar_t)), bytes + std::min<size_t>(c.FilesAt, c.Size));
        }
        GlobalUnlock(memory);
        SendMessageW(Form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
        EXPECT_EQ(Form->diredtUnpack.Text(), L"") << c.Name;
        EXPECT_EQ(GlobalSize(memory), c.Size) << c.Name << ": the memory is not the drop's to free";
        GlobalFree(memory);
    }
    for (const WPARAM number : {WPARAM{0}, WPARAM{4}, WPARAM{0x12345678}, ~WPARAM{0} - 7}) {
        SendMessageW(Form->Handle(), WM_DROPFILES, number, 0);
        EXPECT_EQ(Form->diredtUnpack.Text(), L"");
    }
}

// A block of this process's heap that happens to hold what a drop holds is no drop: any process can
// post its address, and freeing it would free memory still in use.
TEST_F(MainWindowTest, HeapBlockShapedLikeADropIsNotFreed)
{
    const std::wstring path = L"C:\\x";
    const size_t size = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    auto* const bytes = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    ASSERT_NE(bytes, nullptr);
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = CentreIn(Form->Handle(), Form->diredtUnpack.InputHandle());
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof(header));
    std::memcpy(bytes + sizeof(header), path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    SendMessageW(Form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(bytes), 0);
    EXPECT_EQ(Form->diredtUnpack.Text(), L"") << "a heap block taken for a drop";
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, bytes), size) << "the block was freed";
}

// Any process can send WM_NOTIFY with any number in it: what names no header from a window of this
// thread is read no further, by the form or by a control that holds others.
TEST_F(MainWindowTest, NotifyWithNoHeaderOfOursChangesNothing)
{
    void* const reserved = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(reserved, nullptr);
    const NMHDR foreign{GetDesktopWindow(), 0, 0};
    for (const HWND window : {Form->Handle(), Form->diredtUnpack.Handle()})
        for (const LPARAM number : {LPARAM{0}, LPARAM{1}, reinterpret_cast<LPARAM>(reserved),
                                    reinterpret_cast<LPARAM>(&foreign)})
            EXPECT_EQ(SendMessageW(window, WM_NOTIFY, 0, number), 0) << number;
    VirtualFree(reserved, 0, MEM_RELEASE);
    EXPECT_EQ(Form->diredtUnpack.Text(), L"");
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
    ChangeDpi(192);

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

class LayoutAtDpi : public MainWindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(LayoutAtDpi, LabelsHoldTheirText)
{
    ChangeDpi(static_cast<int>(GetParam()));
    for (TLabel* label : {&Form->lbl1, &Form->lbl2, &Form->lbl3, &Form->lbl4, &Form->lbl5}) {
        const std::wstring text = label->Text();
        const HDC dc = GetDC(label->Handle());
        const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label->Handle(), WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(label->Handle(), dc);
        RECT client{};
        GetClientRect(label->Handle(), &client);
        EXPECT_GE(client.right, extent.cx) << label->Name();
        EXPECT_GE(client.bottom, metrics.tmHeight) << label->Name();
    }
}

TEST_P(LayoutAtDpi, TypeBoxAsTallAsThePathFieldBesideIt)
{
    ChangeDpi(static_cast<int>(GetParam()));
    ClickTab(1);
    const RECT type = BoundsIn(Form->Handle(), Form->cbbType.Handle());
    const RECT path = BoundsIn(Form->Handle(), Form->diredtPack.Handle());
    EXPECT_EQ(type.top, path.top);
    EXPECT_EQ(type.bottom - type.top, path.bottom - path.top);
}

// The log is described after the page control, whose bottom it overlaps: the log lies on top.
TEST_P(LayoutAtDpi, LogLiesOverThePageControl)
{
    ChangeDpi(static_cast<int>(GetParam()));
    const RECT log = BoundsIn(Form->Handle(), Form->mmoLog.Handle());
    const RECT pages = BoundsIn(Form->Handle(), Form->pgc1.Handle());
    ASSERT_LT(log.top, pages.bottom);
    const POINT inBoth{(log.left + log.right) / 2, (log.top + pages.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(Form->Handle(), inBoth, CWP_SKIPINVISIBLE), Form->mmoLog.Handle());
}

struct TTypeKeyCase {
    const char* Name;
    int Before;
    wchar_t Key;
    int After;
};

const TTypeKeyCase TypeKeyCases[] = {
    {"UpperP", 0, L'P', 1},   {"LowerP", 0, L'p', 1},    {"UpperX", 1, L'X', 0},
    {"LowerX", 1, L'x', 0},   {"NoItemQ", 0, L'Q', 0},   {"NoItemDigit", 1, L'7', 1},
    {"Blank", 0, L' ', 0},    {"Backspace", 1, L'\b', 1},
};

class TypeBoxKeys : public MainWindowTest, public ::testing::WithParamInterface<TTypeKeyCase> {};

// The type box takes only its two items: a letter typed picks the item it begins, any other key
// leaves the choice as it was.
TEST_P(TypeBoxKeys, PickAnItemOrKeepTheChoice)
{
    const TTypeKeyCase& c = GetParam();
    ClickTab(1);
    Form->cbbType.SetItemIndex(c.Before);
    SetFocus(Form->cbbType.Handle());
    SendMessageW(Form->cbbType.Handle(), WM_CHAR, c.Key, 1);
    EXPECT_EQ(Form->cbbType.ItemIndex(), c.After);
    EXPECT_EQ(Form->cbbType.Text(), c.After == 0 ? L"XML" : L"ProtoBuffer");
    SendMessageW(Form->cbbType.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"JSON"));
    EXPECT_EQ(Form->cbbType.ItemIndex(), c.After);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypeBoxKeys, ::testing::ValuesIn(TypeKeyCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

INSTANTIATE_TEST_SUITE_P(Dpi, LayoutAtDpi, ::testing::Values(96u, 144u, 192u),
                         [](const auto& dpi) { return std::to_string(dpi.param); });

} // namespace

namespace {

// What the screen shows of a window's client area.
void CaptureClient(HWND window, const TBitmap& into)
{
    RECT client{};
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    BitBlt(into.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

// The rows where two pictures differ, and how many rows of the expected one have ink (anything but
// the colour of its last row's first pixel).
struct TRowComparison {
    std::vector<int> Differing;
    int Inked = 0;
    std::string Describe() const
    {
        std::ostringstream text;
        text << Differing.size() << " rows differ, from:";
        for (size_t i = 0; i < Differing.size() && i < 12; ++i)
            text << ' ' << Differing[i];
        return text.str();
    }
};

TRowComparison CompareRows(const TBitmap& shown, const TBitmap& expected, int height)
{
    TRowComparison comparison;
    const std::uint32_t background = expected.Row(height - 1).front();
    for (int y = 0; y < height; ++y) {
        const auto row = expected.Row(y);
        if (shown.Row(y) != row)
            comparison.Differing.push_back(y);
        comparison.Inked += std::any_of(row.begin(), row.end(), [&](std::uint32_t p) { return p != background; }) ? 1 : 0;
    }
    return comparison;
}

struct TLogPixelCase {
    const char* Name;
    int Dpi;
    const wchar_t* OwnFont; // nullptr: the log keeps the form's font
    int OwnFontHeight;
};

const TLogPixelCase LogPixelCases[] = {
    {"FormFontAt96Dpi", 96, nullptr, 0},
    {"FormFontAt192Dpi", 192, nullptr, 0},
    {"FontSentToTheLog", 96, L"Courier New", -19},
};

// The log at the case's DPI, in the form's font or in one of its own.
class LogFontTable : public MainWindowTest, public ::testing::WithParamInterface<TLogPixelCase> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const TLogPixelCase& c = GetParam();
        if (c.Dpi != 96)
            ChangeDpi(c.Dpi);
        if (c.OwnFont) {
            OwnFont.Reset(CreateFontW(c.OwnFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                      DEFAULT_PITCH | FF_DONTCARE, c.OwnFont));
            SendMessageW(Form->mmoLog.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(OwnFont.Get()), TRUE);
        }
    }

    // The font the log is to draw in.
    HFONT Font() const { return OwnFont.IsOpen() ? OwnFont.Get() : FontOf(Form->btnRun.Handle()); }

    // Declared in the fixture, it goes after the window, which does not own it.
    TGdiObject<HFONT> OwnFont;
};

using LogPixels = LogFontTable;

// Descenders, underscores, commas and backslashes, which a line pitch too small for the font cuts off,
// and tabs, which stop every 8 average character widths.
TEST_P(LogPixels, LinesDrawnAsDrawTextDrawsThem)
{
    const HWND log = Form->mmoLog.Handle();
    const HFONT font = Font();
    EXPECT_EQ(FontOf(log), font);

    const std::wstring text = L"Unpacking C:\\data\\dbRoot.v5, typography: gjpqy\r\n"
                              L"Wrote C:\\out_dir\\my_component_0001.bin (65536 bytes), jq\r\n"
                              L"\tcolumn\tafter\ttabs, \\\\server\\share_\r\n"
                              L"last, yyy___ggg";
    Form->mmoLog.Append(text);
    RedrawWindow(log, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    RECT client{};
    GetClientRect(log, &client);
    const TBitmap shown(client.right, client.bottom);
    CaptureClient(log, shown);

    const TBitmap expected(client.right, client.bottom);
    FillRect(expected.Dc(), &client, GetSysColorBrush(COLOR_WINDOW));
    const HGDIOBJ previous = SelectObject(expected.Dc(), font);
    SetTextColor(expected.Dc(), GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(expected.Dc(), TRANSPARENT);
    RECT area{LeftMargin(log), 0, client.right, client.bottom};
    DrawTextW(expected.Dc(), text.c_str(), static_cast<int>(text.size()), &area, DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(expected.Dc(), previous);

    const TRowComparison rows = CompareRows(shown, expected, client.bottom);
    EXPECT_GT(rows.Inked, 2 * MetricsOf(font).tmAscent);
    EXPECT_TRUE(rows.Differing.empty()) << rows.Describe();
}

// A program's colours: each part of a line drawn as DrawText draws it, in the colour the log gives it.
TEST_P(LogPixels, ColouredPartsDrawnAsDrawTextDrawsThemInTheirColours)
{
    const HWND log = Form->mmoLog.Handle();
    const HFONT font = Font();
    const struct {
        const wchar_t* Sequence;
        std::wstring Text;
        TColours Colours;
    } parts[] = {
        {L"", L"plain, gjpqy ", {}},
        {L"\x1b[31m", L"red_", {IndexedColour(1), DefaultColour}},
        {L"\x1b[0m", L" then ", {}},
        {L"\x1b[92m", L"bright green, jq", {IndexedColour(10), DefaultColour}},
        {L"\x1b[38;5;208m", L" \\server\\", {IndexedColour(208), DefaultColour}},
        {L"\x1b[38;2;0;120;215m", L"by value", {RgbColour(0, 120, 215), DefaultColour}},
        {L"\x1b[m", L" end", {}},
    };
    std::wstring written;
    for (const auto& part : parts)
        written += part.Sequence + part.Text;
    Form->mmoLog.Append(written);
    RedrawWindow(log, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    RECT client{};
    GetClientRect(log, &client);
    const TBitmap shown(client.right, client.bottom);
    CaptureClient(log, shown);

    const TBitmap expected(client.right, client.bottom);
    FillRect(expected.Dc(), &client, GetSysColorBrush(COLOR_WINDOW));
    const HGDIOBJ previous = SelectObject(expected.Dc(), font);
    SetBkMode(expected.Dc(), TRANSPARENT);
    std::wstring before;
    for (const auto& part : parts) {
        SetTextColor(expected.Dc(), DrawnColours(part.Colours, false).Text);
        RECT area{LeftMargin(log) + DrawnWidth(font, before), 0, client.right, client.bottom};
        DrawTextW(expected.Dc(), part.Text.c_str(), static_cast<int>(part.Text.size()), &area,
                  DT_SINGLELINE | DT_NOPREFIX);
        before += part.Text;
    }
    SelectObject(expected.Dc(), previous);

    const TRowComparison rows = CompareRows(shown, expected, client.bottom);
    EXPECT_GE(rows.Inked, MetricsOf(font).tmAscent);
    EXPECT_TRUE(rows.Differing.empty()) << rows.Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, LogPixels, ::testing::ValuesIn(LogPixelCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TLongLineCase {
    const char* Name;
    size_t SelectedCycles; // cycles of the line selected up to the caret, which stands in its middle
};

void PrintTo(const TLongLineCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TLongLineCase LongLineCases[] = {
    {"CaretOnly", 0},
    {"SelectionFromOutOfView", 30},
};

class LongLinePixels : public MainWindowTest, public ::testing::WithParamInterface<TLongLineCase> {};

// A line of half a million characters, scrolled to its middle, shows there what DrawText draws of
// that part of it. The line repeats a cycle of pieces that each end with a tab, so that every cycle
// starts on a tab stop and the system can draw a few cycles on their own where the line puts them.
TEST_P(LongLinePixels, MiddleDrawnAsDrawTextDrawsThatPart)
{
    const HWND log = Form->mmoLog.Handle();
    const HFONT font = FontOf(log);
    const std::wstring cycle = L"Unpacking C:\\data\\dbRoot.v5, gjpqy\tjq\t\t"
                               L"Wrote C:\\out_dir\\my_component_0001.bin (65536 bytes)\t\\\\server\\share_ yyy___ggg\t";
    const int cycleWidth = DrawnWidth(font, cycle);
    ASSERT_EQ(cycleWidth % (8 * MetricsOf(font).tmAveCharWidth), 0);
    constexpr size_t Cycles = 4000;
    std::wstring line;
    for (size_t i = 0; i < Cycles; ++i)
        line += cycle;
    Form->mmoLog.Append(line + L"\r\nnext, jq");
    const size_t middle = Cycles / 2;
    const size_t selected = GetParam().SelectedCycles;
    Form->mmoLog.Select({0, (middle - selected) * cycle.size()}, {0, middle * cycle.size()});
    RECT client{};
    GetClientRect(log, &client);
    std::wstring part;
    for (int i = 0; i < static_cast<int>(client.right) / cycleWidth + 3; ++i)
        part += cycle;

    // Each step scrolls on by a little less than a tab, so that the view begins anywhere in a cycle.
    for (int step = 0; step < 6; ++step, SendMessageW(log, WM_HSCROLL, SB_LINEDOWN, 0)) {
        RedrawWindow(log, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const int left = ScrollInfoOf(log, SB_HORZ).nPos;
        SCOPED_TRACE(left);
        ASSERT_GT(left, cycleWidth * static_cast<int>(Cycles) / 3);
        const TBitmap shown(client.right, client.bottom);
        CaptureClient(log, shown);

        const TBitmap expected(client.right, client.bottom);
        FillRect(expected.Dc(), &client, GetSysColorBrush(COLOR_WINDOW));
        const HGDIOBJ previous = SelectObject(expected.Dc(), font);
        SetBkMode(expected.Dc(), TRANSPARENT);
        SetTextColor(expected.Dc(), GetSysColor(COLOR_WINDOWTEXT));
        const int x = LeftMargin(log) - left;
        // From a cycle that starts out of view to one that ends out of view.
        const int firstCycle = left / cycleWidth - 1;
        const auto drawPart = [&] {
            RECT area{x + firstCycle * cycleWidth, 0, client.right, client.bottom};
            DrawTextW(expected.Dc(), part.c_str(), static_cast<int>(part.size()), &area,
                      DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
        };
        drawPart();
        if (selected > 0) {
            const RECT band{x + static_cast<int>(middle - selected) * cycleWidth, 0,
                            x + static_cast<int>(middle) * cycleWidth, MetricsOf(font).tmHeight};
            ASSERT_LT(band.left, 0);
            ASSERT_GT(band.right, 0);
            const TSelectionLook look = UnfocusedSelectionLook();
            const HBRUSH brush = CreateSolidBrush(look.Band);
            FillRect(expected.Dc(), &band, brush);
            DeleteObject(brush);
            const int saved = SaveDC(expected.Dc());
            IntersectClipRect(expected.Dc(), band.left, band.top, band.right, band.bottom);
            SetTextColor(expected.Dc(), look.Text);
            drawPart();
            RestoreDC(expected.Dc(), saved);
        }
        SelectObject(expected.Dc(), previous);

        const TRowComparison rows = CompareRows(shown, expected, client.bottom);
        EXPECT_GT(rows.Inked, MetricsOf(font).tmAscent);
        EXPECT_TRUE(rows.Differing.empty()) << rows.Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongLinePixels, ::testing::ValuesIn(LongLineCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

using LogMargin = LogFontTable;

// The log leaves the room before its text that an edit box leaves in the same font (EC_USEFONTINFO).
TEST_P(LogMargin, AsAnEditBoxsForTheFont)
{
    const HWND log = Form->mmoLog.Handle();
    RECT client{};
    GetClientRect(log, &client);
    const TWindowHandle edit(CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE, 0, 0, client.right,
                                             client.bottom, Form->Handle(), nullptr, nullptr, nullptr));
    SendMessageW(edit.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(log)), FALSE);
    SendMessageW(edit.Get(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(EC_USEFONTINFO, EC_USEFONTINFO));
    EXPECT_EQ(LeftMargin(log), LeftMargin(edit.Get()));
    EXPECT_GT(LeftMargin(log), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogMargin, ::testing::ValuesIn(LogPixelCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(MainWindowTest, LogRangeIsItsLongestLineMeasured)
{
    const std::wstring lines[] = {std::wstring(150, L'i'), std::wstring(40, L'W'), L"\tx\ty\tz", L"short"};
    std::wstring text;
    for (const auto& line : lines)
        text += line + L"\r\n";
    const HWND log = Form->mmoLog.Handle();
    for (const int dpi : {96, 192}) {
        if (dpi != 96)
            ChangeDpi(dpi);
        Form->mmoLog.Clear();
        Form->mmoLog.Append(text.substr(0, 60));
        Form->mmoLog.Append(text.substr(60));
        LetTheLogCatchUp();
        int longest = 0;
        for (const auto& line : lines)
            longest = std::max(longest, DrawnWidth(FontOf(log), line));
        const SCROLLINFO horizontal = ScrollInfoOf(log, SB_HORZ);
        EXPECT_EQ(horizontal.nMax + 1, longest + 2 * LeftMargin(log)) << dpi;
        SendMessageW(log, WM_HSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(ScrollInfoOf(log, SB_HORZ).nPos, horizontal.nMax + 1 - static_cast<int>(horizontal.nPage)) << dpi;
    }
}

TEST_F(MainWindowTest, LogFollowsOutputOnlyWhileItShowsTheEnd)
{
    const HWND log = Form->mmoLog.Handle();
    const auto appendLines = [this](int count) {
        for (int i = 0; i < count; ++i)
            Form->mmoLog.Append(L"output line " + std::to_wstring(i) + L"\r\n");
        LetTheLogCatchUp();
    };
    const auto atTheEnd = [log] {
        const SCROLLINFO info = ScrollInfoOf(log, SB_VERT);
        return info.nPos + static_cast<int>(info.nPage) == info.nMax + 1;
    };
    appendLines(60);
    EXPECT_TRUE(atTheEnd());
    SendMessageW(log, WM_VSCROLL, SB_LINEUP, 0);
    SendMessageW(log, WM_VSCROLL, SB_LINEUP, 0);
    const int readingAt = ScrollInfoOf(log, SB_VERT).nPos;
    appendLines(5);
    EXPECT_EQ(ScrollInfoOf(log, SB_VERT).nPos, readingAt);
    EXPECT_FALSE(atTheEnd());
    SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
    appendLines(5);
    EXPECT_TRUE(atTheEnd());
    EXPECT_EQ(ScrollInfoOf(log, SB_VERT).nMax, 70);
    // A new DPI gives the view another number of lines; it still shows the end.
    ChangeDpi(192);
    appendLines(5);
    EXPECT_TRUE(atTheEnd());
}

struct TWheelCase {
    const char* Name;
    UINT Setting; // lines per notch, or characters per notch for the horizontal wheel
    bool Horizontal;
    std::vector<int> Deltas;
    int Steps;    // lines, characters, or (with WHEEL_PAGESCROLL) pages scrolled towards the end
};

const TWheelCase WheelCases[] = {
    {"NotchesScrollTheSetLines", 3, false, {-120, -120}, 6},
    {"SmallDeltasAddUp", 1, false, {-40, -40, -40, -40}, 1},
    {"SmoothDeltasGiveLinesAsTheyAddUp", 3, false, {-30, -30, -30, -30, -30}, 3},
    {"RemainderDroppedOnTurningBack", 1, false, {-100, 40, -100}, 0},
    {"PageScroll", WHEEL_PAGESCROLL, false, {-120}, 1},
    {"PageScrollBackUp", WHEEL_PAGESCROLL, false, {-120, -120, 120}, 1},
    {"SidewaysTiltRight", 3, true, {120}, 3},
    {"SidewaysSmallDeltasAddUp", 2, true, {60, 30, 30, -10}, 2},
};

class LogWheel : public MainWindowTest, public ::testing::WithParamInterface<TWheelCase> {
protected:
    void TearDown() override
    {
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
        SystemParametersInfoW(SPI_SETWHEELSCROLLCHARS, 3, nullptr, 0);
        MainWindowTest::TearDown();
    }
};

TEST_P(LogWheel, ScrollsAsTheSettingSays)
{
    const TWheelCase& c = GetParam();
    SystemParametersInfoW(c.Horizontal ? SPI_SETWHEELSCROLLCHARS : SPI_SETWHEELSCROLLLINES, c.Setting, nullptr, 0);
    const HWND log = Form->mmoLog.Handle();
    for (int i = 0; i < 200; ++i)
        Form->mmoLog.Append(L"line " + std::to_wstring(i) + L" " + std::wstring(static_cast<size_t>(i), L'x') + L"\r\n");
    LetTheLogCatchUp();
    SendMessageW(log, WM_VSCROLL, SB_TOP, 0);
    const SCROLLINFO vertical = ScrollInfoOf(log, SB_VERT);
    ASSERT_EQ(vertical.nPos, 0);
    for (const int delta : c.Deltas)
        SendMessageW(log, c.Horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(10, 10));
    if (c.Horizontal)
        EXPECT_EQ(ScrollInfoOf(log, SB_HORZ).nPos, c.Steps * MetricsOf(FontOf(log)).tmAveCharWidth);
    else if (c.Setting == WHEEL_PAGESCROLL)
        EXPECT_EQ(ScrollInfoOf(log, SB_VERT).nPos, c.Steps * static_cast<int>(vertical.nPage));
    else
        EXPECT_EQ(ScrollInfoOf(log, SB_VERT).nPos, c.Steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogWheel, ::testing::ValuesIn(WheelCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
