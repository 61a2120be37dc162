// Pellwick.exe started as a user would, with the stand-in packer tool beside it, and driven from
// this process through its window's controls.
#include "Screenshot.h"
#include "TempFolder.h"
#include "WindowQueries.h"
#include "WineStart.h"
#include "frm_Main_Form.h"
#include "u_Handle.h"
#include "u_ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>
#include <functional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

struct TFind {
    int Id;
    const wchar_t* WindowClass;
    HWND Found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM context)
{
    auto& find = *reinterpret_cast<TFind*>(context);
    if (GetDlgCtrlID(child) == find.Id && IsOfClass(child, find.WindowClass)) {
        find.Found = child;
        return FALSE;
    }
    return TRUE;
}

class TPellwick {
public:
    explicit TPellwick(const std::wstring& folder = ProgramFolder())
    {
        std::wstring commandLine = L"\"" + folder + L"Pellwick.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        const bool startedOk = WineStart::CreateRetrying("Pellwick.exe", [&] {
            return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &started) != FALSE;
        });
        if (!startedOk)
            throw std::runtime_error("Pellwick.exe did not start: error " + std::to_string(GetLastError()));
        FProcess.Reset(started.hProcess);
        CloseHandle(started.hThread);
        FProcessId = started.dwProcessId;
        WaitUntil([this] { return (FWindow = FindWindowOfProcess()) != nullptr; });
        if (!FWindow)
            throw std::runtime_error("the window \"Pellwick\" did not open");
    }
    ~TPellwick()
    {
        if (WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(FProcess.Get(), 1);
    }

    HWND Window() const { return FWindow; }
    HANDLE Process() const { return FProcess.Get(); }

    HWND Control(const wchar_t* name, const wchar_t* windowClass) const
    {
        TFind find{ControlId(MainFormDescription, name), windowClass, nullptr};
        EnumChildWindows(FWindow, MatchControl, reinterpret_cast<LPARAM>(&find));
        if (!find.Found)
            throw std::runtime_error("control not found");
        return find.Found;
    }

    void Type(const wchar_t* field, const std::wstring& text) const
    {
        SendMessageW(Control(field, L"Edit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

    // Clicks a tab where the user would, its place read from the other process's tab control.
    void ClickTab(int index) const
    {
        const HWND tabs = Control(L"pgc1", WC_TABCONTROLW);
        void* remote = VirtualAllocEx(FProcess.Get(), nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote));
        RECT item{};
        ReadProcessMemory(FProcess.Get(), remote, &item, sizeof(item), nullptr);
        VirtualFreeEx(FProcess.Get(), remote, 0, MEM_RELEASE);
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tabs, WM_LBUTTONUP, 0, at);
    }

    // Presses Clear Log, then Run, and waits for the exit line in the log. Without the first, the
    // exit line of an earlier run could be read before Run is served.
    std::wstring RunAndReadLog() const
    {
        SendMessageW(Control(L"btnClearLog", L"Button"), BM_CLICK, 0, 0);
        PostMessageW(Control(L"btnRun", L"Button"), BM_CLICK, 0, 0);
        const HWND log = Control(L"mmoLog", L"TMemo");
        std::wstring text;
        WaitUntil([&] {
            text = WindowText(log);
            return text.find(L"<< ExitCode = ") != std::wstring::npos && text.ends_with(L"\r\n");
        });
        return text;
    }

private:
    HWND FindWindowOfProcess() const
    {
        return FindTopLevelWindow(FProcessId, L"TForm", L"Pellwick");
    }

    THandle FProcess;
    DWORD FProcessId = 0;
    HWND FWindow = nullptr;
};

// Sets the display's DPI that programs started from now on see, as Windows' display settings do,
// and puts the earlier setting back.
class TSystemDpi {
public:
    explicit TSystemDpi(DWORD dpi)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &FKey, nullptr);
        DWORD size = sizeof(FEarlier);
        FHadEarlier = RegQueryValueExW(FKey, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&FEarlier),
                                       &size) == ERROR_SUCCESS;
        RegSetValueExW(FKey, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi));
    }
    ~TSystemDpi()
    {
        if (FHadEarlier)
            RegSetValueExW(FKey, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&FEarlier),
                           sizeof(FEarlier));
        else
            RegDeleteValueW(FKey, L"LogPixels");
        RegCloseKey(FKey);
    }
    TSystemDpi(const TSystemDpi&) = delete;
    TSystemDpi& operator=(const TSystemDpi&) = delete;

private:
    HKEY FKey = nullptr;
    DWORD FEarlier = 96;
    bool FHadEarlier = false;
};

// Turns Wine's light theme on for programs started from now on, and puts the earlier settings back.
class TLightTheme {
public:
    TLightTheme()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &FKey, nullptr);
        for (TValue& value : FValues) {
            DWORD size = sizeof(value.Earlier);
            value.HadEarlier = RegQueryValueExW(FKey, value.Name, nullptr, nullptr,
                                                reinterpret_cast<BYTE*>(value.Earlier), &size) == ERROR_SUCCESS;
            Write(value.Name, value.Light);
        }
    }
    ~TLightTheme()
    {
        for (const TValue& value : FValues)
            if (value.HadEarlier)
                Write(value.Name, value.Earlier);
            else
                RegDeleteValueW(FKey, value.Name);
        RegCloseKey(FKey);
    }
    TLightTheme(const TLightTheme&) = delete;
    TLightTheme& operator=(const TLightTheme&) = delete;

private:
    struct TValue {
        const wchar_t* Name;
        const wchar_t* Light;
        wchar_t Earlier[MAX_PATH];
        bool HadEarlier;
    };

    void Write(const wchar_t* name, const wchar_t* text) const
    {
        RegSetValueExW(FKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(wcslen(text) + 1) * DWORD{sizeof(wchar_t)});
    }

    HKEY FKey = nullptr;
    TValue FValues[4] = {{L"ThemeActive", L"1", {}, false},
                         {L"DllName", L"C:\\windows\\resources\\themes\\light\\light.msstyles", {}, false},
                         {L"ColorName", L"Blue", {}, false},
                         {L"SizeName", L"NormalSize", {}, false}};
};

void SaveScreenshot(const TPellwick& pellwick, const std::wstring& name)
{
    SetForegroundWindow(pellwick.Window());
    Sleep(300);
    SaveWindowScreenshot(pellwick.Window(), ScreenshotFolder() + name);
}

// Screenshots of both pages at 100%, 150% and 200% display scaling, in the light theme.
TEST(EndToEnd, SameWindowAtEachDpi)
{
    const TLightTheme theme;
    for (const int dpi : {96, 144, 192}) {
        const TSystemDpi setting(static_cast<DWORD>(dpi));
        TPellwick pellwick;
        RECT client{};
        GetClientRect(pellwick.Window(), &client);
        EXPECT_EQ(client.right, MulDiv(559, dpi, 96)) << dpi;
        EXPECT_EQ(client.bottom, MulDiv(316, dpi, 96)) << dpi;
        RECT run{};
        GetWindowRect(pellwick.Control(L"btnRun", L"Button"), &run);
        EXPECT_EQ(run.right - run.left, MulDiv(75, dpi, 96)) << dpi;
        pellwick.Type(L"edtOpenFileUnpack", L"C:\\data\\dbRoot.v5");
        pellwick.Type(L"diredtUnpack", L"C:\\data\\out\\");
        const std::wstring prefix = L"pellwick-" + std::to_wstring(dpi) + L"dpi";
        SaveScreenshot(pellwick, prefix + L".png");
        pellwick.ClickTab(1);
        pellwick.Type(L"diredtPack", L"C:\\data\\out\\");
        pellwick.Type(L"edtOutFilePack", L"C:\\data\\packed.v5");
        SaveScreenshot(pellwick, prefix + L"-pack.png");
        PostMessageW(pellwick.Window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForSingleObject(pellwick.Process(), 10000), WAIT_OBJECT_0);
    }
}

// A packer tool of either width beside Pellwick.exe, each in a folder of its own as a user unzips it.
struct TToolCase {
    const char* Name;
    const wchar_t* Tool; // from the test program's folder
    DWORD BinaryType;
    const wchar_t* Screenshot;
};

constexpr DWORD OwnBinaryType = sizeof(void*) == 8 ? SCS_64BIT_BINARY : SCS_32BIT_BINARY;

const TToolCase ToolCases[] = {
    {"ToolOfTheSameBuild", L"PellwickPy\\PellwickPy.exe", OwnBinaryType, L"pellwick-unpack.png"},
#ifdef PELLWICK_32BIT_TOOL
    {"Tool32Bit", L"tool32\\PellwickPy.exe", SCS_32BIT_BINARY, L"pellwick-unpack-32bit-tool.png"},
#endif
};

void PrintTo(const TToolCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ToolTable : public ::testing::TestWithParam<TToolCase> {};

TEST_P(ToolTable, UnpackThenPackThroughTheWindow)
{
    const TToolCase& tool = GetParam();
    TTempFolder temp;
    const std::wstring app = temp.Path() + L"Pellwick\\";
    const std::wstring toolPath = app + L"PellwickPy\\PellwickPy.exe";
    CreateFolders(app + L"PellwickPy");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"Pellwick.exe").c_str(), (app + L"Pellwick.exe").c_str(), TRUE));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + tool.Tool).c_str(), toolPath.c_str(), TRUE));
    DWORD binaryType = ~DWORD{0};
    ASSERT_TRUE(GetBinaryTypeW((app + L"Pellwick.exe").c_str(), &binaryType));
    EXPECT_EQ(binaryType, OwnBinaryType);
    ASSERT_TRUE(GetBinaryTypeW(toolPath.c_str(), &binaryType));
    EXPECT_EQ(binaryType, tool.BinaryType);

    std::string bytes(150000, '\0');
    std::mt19937 random(11);
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    const std::wstring input = temp.Path() + L"dbRoot.v5";
    WriteFileBytes(input, bytes);
    const std::wstring components = temp.Path() + L"out\\";
    const std::wstring packed = temp.Path() + L"packed.v5";

    const TLightTheme theme;
    TPellwick pellwick(app);
    pellwick.Type(L"edtOpenFileUnpack", L"  " + input);
    pellwick.Type(L"diredtUnpack", temp.Path() + L"out");
    EXPECT_EQ(pellwick.RunAndReadLog(),
              L">> " + toolPath + L" unpack " + input + L" " + components + L" [" + app + L"]\r\n"
              L"Unpacking " + input + L"\r\n"
              L"Read 150000 bytes\r\n"
              L"Wrote component-0001.bin (65536 bytes)\r\n"
              L"Wrote component-0002.bin (65536 bytes)\r\n"
              L"Wrote component-0003.bin (18928 bytes)\r\n"
              L"Unpacked 3 components to " + components + L"\r\n"
              L"<< ExitCode = 0\r\n");

    SaveScreenshot(pellwick, tool.Screenshot);

    pellwick.ClickTab(1);
    pellwick.Type(L"diredtPack", components);
    pellwick.Type(L"edtOutFilePack", packed);
    EXPECT_EQ(pellwick.RunAndReadLog(),
              L">> " + toolPath + L" pack --xml " + components + L" " + packed + L" [" + app + L"]\r\n"
              L"Packing " + components + L" as XML\r\n"
              L"Read component-0001.bin (65536 bytes)\r\n"
              L"Read component-0002.bin (65536 bytes)\r\n"
              L"Read component-0003.bin (18928 bytes)\r\n"
              L"Packed 3 components into " + packed + L" (150000 bytes)\r\n"
              L"<< ExitCode = 0\r\n");
    EXPECT_EQ(ReadFileBytes(packed), bytes);

    PostMessageW(pellwick.Window(), WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(pellwick.Process(), 10000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(pellwick.Process(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// Sets an environment variable for programs started from now on, and takes it away again.
class TEnvironment {
public:
    TEnvironment(const wchar_t* name, const std::wstring& value) : FName(name)
    {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~TEnvironment() { SetEnvironmentVariableW(FName, nullptr); }
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

private:
    const wchar_t* FName;
};

// What another process can send or post to Pellwick's windows with numbers of its own: the log's
// call from its accessibility side, the Find dialog's message, a control's notification, a drop. None of it is Pellwick's, and
// none of it does anything: before a run, and during one, which goes on to its end as if nothing came.
TEST(EndToEnd, MessagesFromAnotherProcessDoNothing)
{
    TTempFolder temp;
    const std::wstring app = temp.Path() + L"Pellwick\\";
    const std::wstring toolPath = app + L"PellwickPy\\PellwickPy.exe";
    CreateFolders(app + L"PellwickPy");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"Pellwick.exe").c_str(), (app + L"Pellwick.exe").c_str(), TRUE));
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"ScriptedChild.exe").c_str(), toolPath.c_str(), TRUE));
    const std::wstring input = temp.Path() + L"dbRoot.v5";
    WriteFileBytes(input, "root");
    const TEnvironment script(L"PELLWICK_TOOL_SCRIPT", L"out:before\\r\\n\nsleep:1500\nout:after\\r\\n\nexit:3");

    TPellwick pellwick(app);
    const HWND log = pellwick.Control(L"mmoLog", L"TMemo");
    const HWND field = pellwick.Control(L"diredtUnpack", L"Edit");
    const UINT viewCall = RegisterWindowMessageW(L"TMemo.ViewCall");
    const UINT find = RegisterWindowMessageW(FINDMSGSTRINGW);
    const auto sendAll = [&] {
        for (const LPARAM number : {LPARAM{1}, LPARAM{0x12345678}, LPARAM{-1}, LPARAM{0x10000}}) {
            PostMessageW(log, viewCall, 0, number);
            DWORD_PTR answer = 1;
            EXPECT_TRUE(SendMessageTimeoutW(log, viewCall, 0, number, SMTO_NORMAL, 5000, &answer));
            EXPECT_EQ(answer, 0u) << "a view call that is none";
            // The Find dialog reports to the window that opened it.
            PostMessageW(pellwick.Window(), find, 0, number);
            SendMessageTimeoutW(pellwick.Window(), find, 0, number, SMTO_NORMAL, 5000, &answer);
            for (const HWND notified : {pellwick.Window(), GetParent(field)}) {
                PostMessageW(notified, WM_NOTIFY, 0, number);
                SendMessageTimeoutW(notified, WM_NOTIFY, 0, number, SMTO_NORMAL, 5000, &answer);
            }
            PostMessageW(pellwick.Window(), WM_DROPFILES, static_cast<WPARAM>(number), 0);
            SendMessageTimeoutW(pellwick.Window(), WM_DROPFILES, static_cast<WPARAM>(number), 0, SMTO_NORMAL, 5000,
                                &answer);
        }
        DWORD_PTR answer = 0;
        EXPECT_TRUE(SendMessageTimeoutW(pellwick.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer))
            << "Pellwick still answers";
        EXPECT_EQ(WaitForSingleObject(pellwick.Process(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "Pellwick still runs";
    };

    pellwick.Type(L"edtOpenFileUnpack", input);
    pellwick.Type(L"diredtUnpack", temp.Path() + L"out");
    sendAll();
    EXPECT_EQ(WindowText(field), temp.Path() + L"out") << "no drop reached the field";

    PostMessageW(pellwick.Control(L"btnRun", L"Button"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(log).find(L"before\r\n") != std::wstring::npos; }));
    sendAll();
    std::wstring text;
    ASSERT_TRUE(WaitUntil([&] {
        text = WindowText(log);
        return text.find(L"<< ExitCode = ") != std::wstring::npos && text.ends_with(L"\r\n");
    }));
    EXPECT_EQ(text, L">> " + toolPath + L" unpack " + input + L" " + temp.Path() + L"out\\ [" + app + L"]\r\n"
                    L"before\r\nafter\r\n<< ExitCode = 3\r\n");

    PostMessageW(pellwick.Window(), WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(pellwick.Process(), 10000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(pellwick.Process(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, ToolTable, ::testing::ValuesIn(ToolCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
