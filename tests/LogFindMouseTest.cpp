// Find Next clicked with the mouse, as a user walks through the matches: the real pointer, the real
// clicks, the screen to itself.
#include "CaseTables.h"
#include "MainWindowFixture.h"
#include "WindowQueries.h"

#include <windows.h>

#include <dlgs.h>

#include <string>

namespace {

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

// The pointer moved to a point of the screen, and the left button pressed and let go there.
void ClickAt(POINT at)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(at.x, 65535, width - 1);
        input.mi.dy = MulDiv(at.y, 65535, height - 1);
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, inputs, sizeof(INPUT));
}

POINT CentreOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Handles the window's messages for a while, as its loop does while the user moves on.
void Pump(int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        Application().ProcessMessages();
        Sleep(10);
    }
}

struct TMouseCase {
    const char* Name;
    int Dpi;
    bool Maximized;
};

const TMouseCase MouseCases[] = {
    {"At96Dpi", 96, false},
    {"At192Dpi", 192, false},
    {"Maximized", 96, true},
};

class FindNextClicked : public MainWindowTest, public ::testing::WithParamInterface<TMouseCase> {};

// Each click finds the next match where the last one left the pointer: the dialog stays under it,
// and each match is selected and seen, clear of the dialog.
TEST_P(FindNextClicked, WalksThroughTheMatchesWithThePointerStill)
{
    const TMouseCase& c = GetParam();
    if (c.Dpi != 96)
        ChangeDpi(c.Dpi);
    if (c.Maximized)
        ShowWindow(Form->Handle(), SW_MAXIMIZE);
    Application().ProcessMessages();
    // Matches on the first lines, where the dialog opens, and far down.
    const std::vector<int> matched = {1, 2, 4, 7, 150, 151, 397, 399};
    std::wstring text;
    for (int i = 0; i < 400; ++i)
        text += (i > 0 ? L"\r\nline " : L"line ") + std::to_wstring(i) +
                (std::find(matched.begin(), matched.end(), i) != matched.end() ? L" the needle" : L"");
    Form->mmoLog.Append(text);
    Form->mmoLog.Select({}, {});
    SetFocus(Form->mmoLog.Handle());
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageW(Form->mmoLog.Handle(), WM_KEYDOWN, 'F', 1);
    Application().ProcessMessages();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, edt1, L"needle");
    Pump(200);

    const HWND findNext = GetDlgItem(dialog, IDOK);
    const POINT pointer = CentreOf(findNext);
    for (const int line : matched) {
        ClickAt(pointer);
        Pump(250);
        SCOPED_TRACE("line " + std::to_string(line));
        ASSERT_EQ(Form->mmoLog.SelectedText(), L"needle");
        EXPECT_EQ(Form->mmoLog.Caret().Line, static_cast<size_t>(line));
        POINT now{};
        GetCursorPos(&now);
        EXPECT_EQ(WindowFromPoint(now), findNext) << "the pointer is no longer on Find Next";
        const int top = Form->mmoLog.TopLine();
        EXPECT_LE(top, line);
        EXPECT_GT(top + Form->mmoLog.VisibleLines(), line);
        const RECT view = Form->mmoLog.TextRect();
        const POINT at = Form->mmoLog.PointOf({static_cast<size_t>(line), 0});
        const RECT shownLine{view.left, at.y, view.right, at.y + Form->mmoLog.LineHeight()};
        RECT shown{};
        GetWindowRect(dialog, &shown);
        RECT covered{};
        EXPECT_FALSE(IntersectRect(&covered, &shown, &shownLine))
            << "dialog " << shown.left << "," << shown.top << " to " << shown.right << "," << shown.bottom << "; line "
            << shownLine.left << "," << shownLine.top << " to " << shownLine.right << "," << shownLine.bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindNextClicked, ::testing::ValuesIn(MouseCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
