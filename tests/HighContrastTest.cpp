// The window in a high-contrast colour scheme (white on black, visual styles off), as users with low
// vision run it: every text shows. The scheme is set while the window is open, as a user switches.
#include "Bitmap.h"
#include "CaseTables.h"
#include "ColorScheme.h"
#include "MainWindowFixture.h"
#include "Screenshot.h"

#include <uxtheme.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

namespace {

class HighContrast : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A high-contrast scheme turns the visual styles off, which the window hears of.
        SetWindowTheme(Form->Handle(), L"", L"");
        EnumChildWindows(Form->Handle(), TurnStylesOff, 0);
        Scheme = std::make_unique<TColorScheme>(HighContrastBlack);
        Type(Form->edtOpenFileUnpack, L"C:\\data\\dbRoot.v5");
        Type(Form->diredtUnpack, L"C:\\data\\out\\");
        Type(Form->diredtPack, L"C:\\data\\out\\");
        Type(Form->edtOutFilePack, L"C:\\data\\packed.v5");
        SetForegroundWindow(Form->Handle());
        Application().ProcessMessages();
    }

    void TearDown() override
    {
        Scheme.reset();
        MainWindowTest::TearDown();
    }

    void ShowEverything() const
    {
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Application().ProcessMessages();
        Sleep(100);
    }

    std::unique_ptr<TColorScheme> Scheme;
};

// How many of a window's pixels on the screen stand far from the given colour: its text's, where
// its text shows.
int PixelsFarFrom(HWND window, COLORREF background)
{
    RECT client{};
    GetClientRect(window, &client);
    const TBitmap shown(client.right, client.bottom);
    const HDC dc = GetDC(window);
    BitBlt(shown.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    int distant = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (const std::uint32_t pixel : shown.Row(y)) {
            // The bitmap holds blue, green, red from the lowest byte up; a COLORREF, red first.
            const int distance = std::abs(static_cast<int>(pixel >> 16 & 0xFF) - GetRValue(background)) +
                                 std::abs(static_cast<int>(pixel >> 8 & 0xFF) - GetGValue(background)) +
                                 std::abs(static_cast<int>(pixel & 0xFF) - GetBValue(background));
            distant += distance > 255 ? 1 : 0;
        }
    return distant;
}

struct TReadableCase {
    const char* Name;
    int Page;
    TControl& (*Control)(TfrmMain& form);
    bool Focused;
    int Background; // the system colour the control's text stands on
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TReadableCase ReadableCases[] = {
    {"UnpackInputLabel", 0, [](TfrmMain& f) -> TControl& { return f.lbl1; }, false, COLOR_BTNFACE},
    {"UnpackOutputLabel", 0, [](TfrmMain& f) -> TControl& { return f.lbl2; }, false, COLOR_BTNFACE},
    {"PackInputLabel", 1, [](TfrmMain& f) -> TControl& { return f.lbl4; }, false, COLOR_BTNFACE},
    {"TypeLabel", 1, [](TfrmMain& f) -> TControl& { return f.lbl5; }, false, COLOR_BTNFACE},
    {"PackOutputLabel", 1, [](TfrmMain& f) -> TControl& { return f.lbl3; }, false, COLOR_BTNFACE},
    {"UnpackInput", 0, [](TfrmMain& f) -> TControl& { return f.edtOpenFileUnpack; }, false, COLOR_WINDOW},
    {"UnpackInputFocused", 0, [](TfrmMain& f) -> TControl& { return f.edtOpenFileUnpack; }, true, COLOR_WINDOW},
    {"UnpackOutput", 0, [](TfrmMain& f) -> TControl& { return f.diredtUnpack; }, false, COLOR_WINDOW},
    {"UnpackOutputFocused", 0, [](TfrmMain& f) -> TControl& { return f.diredtUnpack; }, true, COLOR_WINDOW},
    {"PackInput", 1, [](TfrmMain& f) -> TControl& { return f.diredtPack; }, false, COLOR_WINDOW},
    {"PackInputFocused", 1, [](TfrmMain& f) -> TControl& { return f.diredtPack; }, true, COLOR_BTNFACE},
    {"Type", 1, [](TfrmMain& f) -> TControl& { return f.cbbType; }, false, COLOR_WINDOW},
    {"TypeFocused", 1, [](TfrmMain& f) -> TControl& { return f.cbbType; }, true, COLOR_WINDOW},
    {"PackOutput", 1, [](TfrmMain& f) -> TControl& { return f.edtOutFilePack; }, false, COLOR_WINDOW},
    {"PackOutputFocused", 1, [](TfrmMain& f) -> TControl& { return f.edtOutFilePack; }, true, COLOR_WINDOW},
};

class ReadableTable : public HighContrast, public ::testing::WithParamInterface<TReadableCase> {};

// A text shows where it has pixels far from its background: a few rows of its letters at least.
TEST_P(ReadableTable, TextStandsOutFromItsBackground)
{
    const TReadableCase& c = GetParam();
    ClickTab(c.Page);
    TControl& control = c.Control(*Form);
    // The selection that a focused field may show is taken off: its own colours would show anyway.
    SendMessageW(control.InputHandle(), EM_SETSEL, 0, 0);
    SetFocus(c.Focused ? control.InputHandle() : Form->mmoLog.Handle());
    ShowEverything();
    const int distant = PixelsFarFrom(control.InputHandle(), GetSysColor(c.Background));
    EXPECT_GT(distant, 40) << control.Name();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadableTable, ::testing::ValuesIn(ReadableCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The log draws in the scheme's colours, taken up while it was open, and a selection in its own.
TEST_F(HighContrast, LogDrawsInTheSchemesColours)
{
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(L">> C:\\Pellwick\\PellwickPy\\PellwickPy.exe unpack C:\\data\\dbRoot.v5 C:\\data\\out\\\r\n"
                        L"Unpacking C:\\data\\dbRoot.v5\r\n"
                        L"<< ExitCode = 0\r\n");
    SetFocus(log);
    SendMessageW(log, WM_KEYDOWN, VK_DOWN, 1);
    ShowEverything();
    RECT client{};
    GetClientRect(log, &client);
    const HDC dc = GetDC(log);
    const COLORREF corner = GetPixel(dc, client.right - 1, client.bottom - 1);
    ReleaseDC(log, dc);
    EXPECT_EQ(corner, GetSysColor(COLOR_WINDOW));
    EXPECT_GT(PixelsFarFrom(log, GetSysColor(COLOR_WINDOW)), 200);
}

// Pixels of a window's client area, on the screen, of a strong colour: neither grey nor near it.
int ColouredPixels(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const TBitmap shown(client.right, client.bottom);
    const HDC dc = GetDC(window);
    BitBlt(shown.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    int coloured = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (const std::uint32_t pixel : shown.Row(y)) {
            const int channels[] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                                    static_cast<int>(pixel & 0xFF)};
            coloured += *std::max_element(std::begin(channels), std::end(channels)) -
                                    *std::min_element(std::begin(channels), std::end(channels)) >
                                80
                            ? 1
                            : 0;
        }
    return coloured;
}

// The high-contrast setting as Windows keeps it for the user, on for as long as a test needs it.
class THighContrastSetting {
public:
    THighContrastSetting()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &FKey, nullptr);
        Set(L"127");
    }
    ~THighContrastSetting()
    {
        Set(L"126");
        RegCloseKey(FKey);
    }
    THighContrastSetting(const THighContrastSetting&) = delete;
    THighContrastSetting& operator=(const THighContrastSetting&) = delete;

private:
    static constexpr const wchar_t* Key = L"Control Panel\\Accessibility\\HighContrast";

    void Set(const wchar_t* flags) const
    {
        RegSetValueExW(FKey, L"Flags", 0, REG_SZ, reinterpret_cast<const BYTE*>(flags),
                       static_cast<DWORD>(std::wcslen(flags) + 1) * static_cast<DWORD>(sizeof(wchar_t)));
    }

    HKEY FKey = nullptr;
};

const wchar_t ColouredOutput[] = L"\x1b[32mINFO\x1b[0m  Unpacking C:\\data\\dbRoot.v5\r\n"
                                 L"\x1b[1;33mWARN\x1b[0m  \x1b[35mcomponent 7\x1b[0m is empty\r\n"
                                 L"\x1b[41;97m FAIL \x1b[0m \x1b[38;2;0;120;215mcolour by value\x1b[m\r\n";

// A program's colours show in the light scheme, and in a high-contrast one only the scheme's do.
TEST_F(MainWindowTest, ProgramsColoursShowOutsideAHighContrastScheme)
{
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(ColouredOutput);
    Form->mmoLog.Update();
    RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Application().ProcessMessages();
    Sleep(100);
    EXPECT_GT(ColouredPixels(log), 100);
    SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + L"log-colours.png");
}

TEST_F(HighContrast, ProgramsColoursAreNotDrawn)
{
    const THighContrastSetting on;
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(ColouredOutput);
    Form->mmoLog.Update();
    ShowEverything();
    EXPECT_EQ(ColouredPixels(log), 0);
    EXPECT_GT(PixelsFarFrom(log, GetSysColor(COLOR_WINDOW)), 200);
    // The selection shows in the scheme's own colours over what the program coloured.
    SetFocus(log);
    SendMessageW(log, WM_KEYDOWN, VK_DOWN, 1);
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(log, WM_KEYDOWN, VK_END, 1);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    ShowEverything();
    SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + L"highcontrast-log-colours.png");
}

// Screenshots of both pages and of the log with a selection in the scheme, to look at.
TEST_F(HighContrast, Screenshots)
{
    SetFocus(Form->edtOpenFileUnpack.InputHandle());
    ShowEverything();
    SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + L"highcontrast-unpack.png");
    ClickTab(1);
    SetFocus(Form->diredtPack.InputHandle());
    ShowEverything();
    SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + L"highcontrast-pack.png");
    const HWND log = Form->mmoLog.Handle();
    Form->mmoLog.Append(L">> C:\\Pellwick\\PellwickPy\\PellwickPy.exe unpack C:\\data\\dbRoot.v5 C:\\data\\out\\ "
                        L"[C:\\Pellwick\\]\r\n"
                        L"Unpacking C:\\data\\dbRoot.v5\r\n"
                        L"Read 150000 bytes, typography: gjpqy_\r\n"
                        L"<< ExitCode = 0\r\n");
    SetFocus(log);
    for (const WPARAM key : {VK_DOWN, VK_RIGHT})
        SendMessageW(log, WM_KEYDOWN, key, 1);
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    for (const WPARAM key : {VK_DOWN, VK_END})
        SendMessageW(log, WM_KEYDOWN, key, 1);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(Form->mmoLog.SelectedText().empty());
    ShowEverything();
    SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + L"highcontrast-log-selection.png");
}

} // namespace
