// The log's selection as the user sees it, in the light theme and in a high-contrast scheme: a match
// of the Find dialog drawn as the system draws a selection that stays shown (an edit box with
// ES_NOHIDESEL), and a selection without the focus that still stands out. These change the system's
// colours and need the focus: they run while no other test runs.
#include "Bitmap.h"
#include "CaseTables.h"
#include "ColorScheme.h"
#include "MainWindowFixture.h"
#include "Screenshot.h"
#include "WindowQueries.h"
#include "u_Contrast.h"

#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

struct TSchemeCase {
    const char* Name;
    bool HighContrast;
    int Dpi;
    const wchar_t* Screenshot; // of the window and the Find dialog with its match
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TSchemeCase SchemeCases[] = {
    {"Light", false, 96, L"find-match-96dpi.png"},
    {"LightAt192Dpi", false, 192, L"find-match-192dpi.png"},
    {"HighContrast", true, 96, L"highcontrast-find-match-96dpi.png"},
    {"HighContrastAt192Dpi", true, 192, L"highcontrast-find-match-192dpi.png"},
};

const wchar_t LogText[] = L">> C:\\Pellwick\\PellwickPy\\PellwickPy.exe unpack C:\\data\\dbRoot.v5 C:\\data\\out\\\r\n"
                          L"Unpacking component 1\r\n"
                          L"Wrote C:\\data\\out\\component_0001.bin\r\n"
                          L"<< ExitCode = 0";

// A bitmap's pixel as a COLORREF: the bitmap holds blue, green, red from the lowest byte up.
COLORREF ColorOf(std::uint32_t pixel)
{
    return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

// The colours within a rectangle of a bitmap, and how many pixels have each.
std::map<COLORREF, int> ColorsIn(const TBitmap& bitmap, const RECT& area)
{
    std::map<COLORREF, int> counts;
    for (int y = area.top; y < area.bottom; ++y) {
        const auto row = bitmap.Row(y);
        for (int x = area.left; x < area.right; ++x)
            ++counts[ColorOf(row[static_cast<size_t>(x)])];
    }
    return counts;
}

COLORREF MostCommon(const std::map<COLORREF, int>& counts)
{
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The colour that stands out most from the given one: the core of the text's strokes.
COLORREF FarthestFrom(const std::map<COLORREF, int>& counts, COLORREF from)
{
    COLORREF farthest = from;
    for (const auto& [color, count] : counts)
        if (ContrastRatio(color, from) > ContrastRatio(farthest, from))
            farthest = color;
    return farthest;
}

struct TSelectionSeen {
    COLORREF Band;
    COLORREF Text;
};

// How the system draws a selection that stays shown without the focus: an edit box with ES_NOHIDESEL,
// in the log's font, its text selected.
TSelectionSeen SystemSelection(HWND parent, HFONT font, int height)
{
    const TWindowHandle edit(CreateWindowExW(0, L"EDIT", L"component", WS_CHILD | ES_NOHIDESEL | ES_AUTOHSCROLL, 0, 0,
                                             200, height, parent, nullptr, nullptr, nullptr));
    SendMessageW(edit.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(edit.Get(), EM_SETSEL, 0, -1);
    const TBitmap drawn(200, height);
    const RECT all{0, 0, 200, height};
    FillRect(drawn.Dc(), &all, GetSysColorBrush(COLOR_WINDOW));
    SendMessageW(edit.Get(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
    auto colors = ColorsIn(drawn, all);
    colors.erase(GetSysColor(COLOR_WINDOW));
    const COLORREF band = colors.empty() ? GetSysColor(COLOR_WINDOW) : MostCommon(colors);
    return {band, FarthestFrom(colors, band)};
}

class LogSelection : public MainWindowTest, public ::testing::WithParamInterface<TSchemeCase> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (GetParam().HighContrast) {
            TurnStylesOffIn(Form->Handle());
            Scheme = std::make_unique<TColorScheme>(HighContrastBlack);
        }
        if (GetParam().Dpi != 96)
            ChangeDpi(GetParam().Dpi);
        SetForegroundWindow(Form->Handle());
        Form->mmoLog.Append(LogText);
        Application().ProcessMessages();
    }

    void TearDown() override
    {
        Scheme.reset();
        MainWindowTest::TearDown();
    }

    HWND Log() const { return Form->mmoLog.Handle(); }

    // What the screen shows of the selection's band, found from where the log puts its ends.
    std::map<COLORREF, int> ShownSelection() const
    {
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Application().ProcessMessages();
        RECT client{};
        GetClientRect(Log(), &client);
        const TBitmap shown(client.right, client.bottom);
        const HDC dc = GetDC(Log());
        BitBlt(shown.Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        ReleaseDC(Log(), dc);
        POINT from = Form->mmoLog.PointOf(std::min(Form->mmoLog.Anchor(), Form->mmoLog.Caret()));
        POINT to = Form->mmoLog.PointOf(std::max(Form->mmoLog.Anchor(), Form->mmoLog.Caret()));
        ScreenToClient(Log(), &from);
        ScreenToClient(Log(), &to);
        return ColorsIn(shown, {from.x, from.y, to.x, from.y + Form->mmoLog.LineHeight()});
    }

    std::unique_ptr<TColorScheme> Scheme;
};

// As Notepad shows its match while its Find dialog has the focus: in the highlight colours, exactly as
// the system draws a selection that stays shown.
TEST_P(LogSelection, TheMatchShowsAsTheSystemsSelectionWhileTheFindDialogIsOpen)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SetFocus(Log());
    PostMessageW(Log(), WM_KEYDOWN, 'F', 1);
    Application().ProcessMessages();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    ASSERT_NE(dialog, nullptr);
    if (GetParam().HighContrast)
        TurnStylesOffIn(dialog);
    SetDlgItemTextW(dialog, edt1, L"component");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    SetFocus(GetDlgItem(dialog, edt1));
    Application().ProcessMessages();
    ASSERT_EQ(Form->mmoLog.SelectedText(), L"component");
    ASSERT_NE(GetFocus(), Log());

    const TSelectionSeen system = SystemSelection(Form->Handle(), reinterpret_cast<HFONT>(SendMessageW(Log(), WM_GETFONT, 0, 0)),
                                                  Form->mmoLog.LineHeight());
    EXPECT_EQ(system.Band, GetSysColor(COLOR_HIGHLIGHT));
    const std::map<COLORREF, int> shown = ShownSelection();
    EXPECT_EQ(MostCommon(shown), system.Band);
    EXPECT_TRUE(shown.contains(system.Text)) << "the text of the match, in the selection's text colour";

    RECT window{};
    RECT shownDialog{};
    RECT both{};
    GetWindowRect(Form->Handle(), &window);
    GetWindowRect(dialog, &shownDialog);
    UnionRect(&both, &window, &shownDialog);
    SaveScreenScreenshot(both, ScreenshotFolder() + GetParam().Screenshot);
}

// A selection where the focus is elsewhere is greyed, but shows: 3:1 at least from the log's
// background, as any part of a control that must be seen, and its text shows in it.
TEST_P(LogSelection, ASelectionWithoutTheFocusStandsOut)
{
    Form->mmoLog.Select({1, 10}, {1, 19});
    SetFocus(Form->btnRun.Handle());
    const std::map<COLORREF, int> shown = ShownSelection();
    std::wstring name = GetParam().Screenshot;
    name.replace(name.find(L"find-match"), 10, L"unfocused-selection");
    SaveWindowScreenshot(Form->Handle(), ScreenshotFolder() + name);
    const COLORREF band = MostCommon(shown);
    EXPECT_GE(ContrastRatio(band, GetSysColor(COLOR_WINDOW)), 3.0);
    EXPECT_GE(ContrastRatio(FarthestFrom(shown, band), band), 3.0);
    // Greyed, as the light theme's shadow grey is, only as much darker as 3:1 takes; not a black bar
    // that stands out more than the focused selection.
    if (!GetParam().HighContrast) {
        EXPECT_LT(ContrastRatio(band, GetSysColor(COLOR_WINDOW)), 3.2);
        EXPECT_EQ(GetRValue(band), GetBValue(band));
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, LogSelection, ::testing::ValuesIn(SchemeCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
