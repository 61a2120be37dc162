// The log and the path fields as assistive tools see them: the log's UI Automation provider, with its
// Text and Value patterns, and the names of the fields and their browse buttons.
#include "AutomationCalls.h"
#include "AutomationClient.h"
#include "CountingCore.h"
#include "DialogCatcher.h"
#include "MainWindowFixture.h"
#include "TextRangeQueries.h"
#include "WindowQueries.h"
#include "u_InterfacePtr.h"
#include "vcl_UiAutomation.h"

#include <oleacc.h>

#include <dlgs.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using MemoAccessibilityTest = MainWindowTest;

namespace {

// IAccessible's identifier; MinGW-w64's 64-bit uuid and oleacc libraries both define IID_IAccessible.
constexpr IID AccessibleInterface{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

class MemoProviderTest : public MemoAccessibilityTest {
protected:
    void SetUp() override
    {
        MemoAccessibilityTest::SetUp();
        Provider = Form->mmoLog.AutomationProvider();
        ASSERT_TRUE(Provider);
        Text = PatternOf<Uia::ITextProvider>(*Provider.Get(), Uia::TextPatternId, Uia::IID_ITextProvider);
        ASSERT_TRUE(Text);
    }

    TInterfacePtr<Uia::ITextRangeProvider> DocumentRange() const { return DocumentRangeOf(*Text.Get()); }

    TInterfacePtr<Uia::ITextRangeProvider> Selection() const { return SelectionOf(*Text.Get()); }

    // Presses a key in the log, with Ctrl and Shift as asked.
    void Press(WPARAM key, bool control = false, bool shift = false) const
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = control ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(Form->mmoLog.Handle(), WM_KEYDOWN, key, 1);
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }

public:
    TMemo& Memo() const { return Form->mmoLog; }
    Uia::ITextProvider& TextPattern() const { return *Text.Get(); }
    void PressKey(WPARAM key, bool control = false, bool shift = false) const { Press(key, control, shift); }

protected:
    TInterfacePtr<IRawElementProviderSimple> Provider;
    TInterfacePtr<Uia::ITextProvider> Text;
};

TEST_F(MemoProviderTest, IsAReadOnlyFocusableDocumentNamedLog)
{
    struct TCase {
        PROPERTYID Property;
        VARTYPE Type;
        LONG Number;
        const wchar_t* String;
    };
    const TCase cases[] = {
        {Uia::ControlTypePropertyId, VT_I4, Uia::DocumentControlTypeId, nullptr},
        {Uia::NamePropertyId, VT_BSTR, 0, L"Log"},
        {Uia::AutomationIdPropertyId, VT_BSTR, 0, L"mmoLog"},
        {Uia::IsKeyboardFocusablePropertyId, VT_BOOL, VARIANT_TRUE, nullptr},
        {Uia::ValueIsReadOnlyPropertyId, VT_BOOL, VARIANT_TRUE, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Property);
        VARIANT value;
        ASSERT_EQ(Provider->GetPropertyValue(c.Property, &value), S_OK);
        ASSERT_EQ(value.vt, c.Type);
        if (c.Type == VT_BSTR)
            EXPECT_STREQ(value.bstrVal, c.String);
        else if (c.Type == VT_BOOL)
            EXPECT_EQ(value.boolVal, c.Number);
        else
            EXPECT_EQ(value.lVal, c.Number);
        VariantClear(&value);
    }
    auto value = PatternOf<Uia::IValueProvider>(*Provider.Get(), Uia::ValuePatternId, Uia::IID_IValueProvider);
    ASSERT_TRUE(value);
    BOOL readOnly = FALSE;
    EXPECT_EQ(value->get_IsReadOnly(&readOnly), S_OK);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(FAILED(value->SetValue(L"typed")));
}

TEST_F(MemoAccessibilityTest, ClientsFindTheDocumentThroughTheWindow)
{
    ASSERT_NE(Uia::Core().ReturnRawElementProvider, nullptr)
        << "uiautomationcore.dll has no UiaReturnRawElementProvider";
    const TClientView view = AskAsAClient(Form->mmoLog.Handle());
    if (view.Missing)
        GTEST_SKIP() << "uiautomationcore.dll lacks UiaNodeFromHandle, UiaGetPropertyValue or UiaNodeRelease";
    ASSERT_EQ(view.Found, S_OK);
    EXPECT_EQ(view.Name, L"Log");
    EXPECT_EQ(view.ControlType, Uia::DocumentControlTypeId);
}

TEST_F(MemoProviderTest, SelectionAfterCtrlAIsTheWholeLog)
{
    Form->mmoLog.Append(L"first\r\nsecond\r\nlast");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(Text->GetSelection(&array), S_OK);
    auto before = RangesOf(array);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(TextOf(*before[0].Get()), L"");

    Press('A', true);

    ASSERT_EQ(Text->GetSelection(&array), S_OK);
    auto after = RangesOf(array);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(TextOf(*after[0].Get()), L"first\r\nsecond\r\nlast");
    Uia::SupportedTextSelection kind = Uia::SupportedTextSelection_None;
    EXPECT_EQ(Text->get_SupportedTextSelection(&kind), S_OK);
    EXPECT_EQ(kind, Uia::SupportedTextSelection_Single);
}

TEST_F(MemoProviderTest, SelectingARangeSelectsItsText)
{
    Form->mmoLog.Append(L"first\r\nsecond\r\nlast");
    const auto line = PointIn(*Text.Get(), 8);
    line->ExpandToEnclosingUnit(Uia::TextUnit_Word);
    ASSERT_EQ(line->Select(), S_OK);
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"second");
    EXPECT_EQ(line->AddToSelection(), Uia::InvalidOperation);
}

TEST_F(MemoProviderTest, VisibleRangeAndPointFollowTheView)
{
    for (int i = 0; i < 100; ++i)
        Form->mmoLog.Append(L"line " + std::to_wstring(i) + L"\r\n");
    Application().ProcessMessages();
    const auto top = static_cast<size_t>(Form->mmoLog.TopLine());
    ASSERT_GT(top, 0u);

    SAFEARRAY* array = nullptr;
    ASSERT_EQ(Text->GetVisibleRanges(&array), S_OK);
    auto visible = RangesOf(array);
    ASSERT_EQ(visible.size(), 1u);
    const std::wstring shown = TextOf(*visible[0].Get());
    EXPECT_TRUE(shown.starts_with(std::wstring(Form->mmoLog.Line(top)) + L"\r\n")) << shown;
    EXPECT_TRUE(shown.ends_with(L"line 99\r\n")) << shown;

    // The third line in view, a little inside its left and top.
    POINT point = Form->mmoLog.PointOf({top + 2, 0});
    point.x += 1;
    point.y += 1;
    TInterfacePtr<Uia::ITextRangeProvider> atPoint;
    ASSERT_EQ(Text->RangeFromPoint({static_cast<double>(point.x), static_cast<double>(point.y)}, atPoint.Put()), S_OK);
    // The point is between two characters, where an empty range has no rectangles.
    SAFEARRAY* rectangles = nullptr;
    ASSERT_EQ(atPoint->GetBoundingRectangles(&rectangles), S_OK);
    EXPECT_TRUE(RectanglesOf(rectangles).empty());
    atPoint->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    EXPECT_EQ(TextOf(*atPoint.Get()), std::wstring(Form->mmoLog.Line(top + 2)) + L"\r\n");

    // The rectangle of that line is where the line is drawn.
    ASSERT_EQ(atPoint->GetBoundingRectangles(&rectangles), S_OK);
    const std::vector<double> values = RectanglesOf(rectangles);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], point.x - 1);
    EXPECT_EQ(values[1], point.y - 1);
    EXPECT_EQ(values[3], Form->mmoLog.LineHeight());
    EXPECT_GT(values[2], 0);
}

TEST_F(MemoProviderTest, DownFromTheTopReadsEachLineOnceAndTheEmptyLastLineAsEmpty)
{
    Form->mmoLog.Append(L">> tool unpack\r\n<< ExitCode = 0\r\n");
    SetFocus(Form->mmoLog.Handle());
    Press(VK_HOME, true);
    const std::wstring lines[] = {L">> tool unpack\r\n", L"<< ExitCode = 0\r\n", L""};
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            Press(VK_DOWN);
        for (const Uia::TextUnit unit : {Uia::TextUnit_Line, Uia::TextUnit_Character}) {
            const auto caret = Selection();
            ASSERT_EQ(caret->ExpandToEnclosingUnit(unit), S_OK);
            EXPECT_EQ(TextOf(*caret.Get()), unit == Uia::TextUnit_Line ? lines[i] : lines[i].substr(0, 1));
        }
    }
}

TEST_F(MemoProviderTest, CtrlRightGoesOverTheWordThatAutomationReads)
{
    Form->mmoLog.Append(L"copy C:\\out\\file.bin  done\r\nnext");
    SetFocus(Form->mmoLog.Handle());
    Press(VK_HOME, true);
    for (const wchar_t* word : {L"copy ", L"C:\\out\\file.bin  ", L"done", L"\r\n", L"next"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(word)));
        const auto caret = Selection();
        ASSERT_EQ(caret->ExpandToEnclosingUnit(Uia::TextUnit_Word), S_OK);
        EXPECT_EQ(TextOf(*caret.Get()), word);
        Press(VK_RIGHT, true, true);
        EXPECT_EQ(Form->mmoLog.SelectedText(), word);
        Press(VK_RIGHT);
    }
}

TEST_F(MemoProviderTest, AnswersElementNotAvailableOnceTheLogIsGone)
{
    Form->mmoLog.Append(L"text");
    const auto range = DocumentRange();
    Application().DestroyForms();
    Form = nullptr;
    int moved = 0;
    TBstr text;
    VARIANT name;
    EXPECT_EQ(range->GetText(-1, text.Put()), Uia::ElementNotAvailable);
    EXPECT_EQ(range->Move(Uia::TextUnit_Line, 1, &moved), Uia::ElementNotAvailable);
    EXPECT_EQ(Provider->GetPropertyValue(Uia::NamePropertyId, &name), Uia::ElementNotAvailable);
    TInterfacePtr<Uia::ITextRangeProvider> document;
    EXPECT_EQ(Text->get_DocumentRange(document.Put()), Uia::ElementNotAvailable);
}

TEST_F(MemoAccessibilityTest, PathFieldsAreNamedByTheirLabelsAndButtonsBrowse)
{
    struct TCase {
        TBrowseEdit& Field;
        const wchar_t* Label;
    };
    const TCase cases[] = {
        {Form->edtOpenFileUnpack, L"Input dbRoot.v5 file:"},
        {Form->diredtUnpack, L"Save components to folder:"},
        {Form->diredtPack, L"Input folder with dbRoot.v5 components:"},
        {Form->edtOutFilePack, L"Pack to file:"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WindowText(c.Field.BrowseButton()), L"...");

    // The names are annotations, which the system's accessible objects read.
    TInterfacePtr<IAccPropServices> services;
    ASSERT_EQ(CoCreateInstance(Annotation::ServicesClass, nullptr, CLSCTX_INPROC_SERVER, Annotation::ServicesInterface,
                               reinterpret_cast<void**>(services.Put())), S_OK);
    const TWindowHandle scratch(CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, Form->Handle(), nullptr,
                                                nullptr, nullptr));
    if (services->SetHwndPropStr(scratch.Get(), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, Annotation::NameProperty,
                                 L"scratch") == E_NOTIMPL)
        GTEST_SKIP() << "IAccPropServices::SetHwndPropStr is not implemented here (E_NOTIMPL), so no window can be "
                        "given a name of its own";
    const auto nameOf = [](HWND window) {
        TInterfacePtr<IAccessible> accessible;
        EXPECT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), AccessibleInterface,
                                             reinterpret_cast<void**>(accessible.Put())), S_OK);
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        TBstr name;
        if (accessible)
            accessible->get_accName(self, name.Put());
        return name.Text();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(nameOf(c.Field.InputHandle()), c.Label);
        EXPECT_EQ(nameOf(c.Field.BrowseButton()), L"Browse");
    }
}

TEST_F(MemoProviderTest, ScrollIntoViewBringsARangeFarRightIntoViewAndOnlyWhatShowsHasRectangles)
{
    Memo().Append(std::wstring(400, L'x') + L"\r\n\r\nnext");
    Application().ProcessMessages();
    const auto range = PointIn(*Text.Get(), 300);
    int moved = 0;
    range->MoveEndpointByUnit(Uia::TextPatternRangeEndpoint_End, Uia::TextUnit_Character, 5, &moved);
    const auto rectanglesOf = [](Uia::ITextRangeProvider& of) {
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(of.GetBoundingRectangles(&array), S_OK);
        return RectanglesOf(array);
    };
    EXPECT_TRUE(rectanglesOf(*range.Get()).empty()) << "out of view across";
    ASSERT_EQ(range->ScrollIntoView(TRUE), S_OK);
    const std::vector<double> shown = rectanglesOf(*range.Get());
    ASSERT_EQ(shown.size(), 4u);
    RECT client{};
    GetClientRect(Memo().Handle(), &client);
    MapWindowPoints(Memo().Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GE(shown[0], client.left);
    EXPECT_LE(shown[0] + shown[2], client.right);
    EXPECT_EQ(shown[2], Memo().PointOf({0, 305}).x - Memo().PointOf({0, 300}).x);
    // The start of the line is now out of view, and a blank line's break is as wide as a blank.
    EXPECT_TRUE(rectanglesOf(*PointIn(*Text.Get(), 0).Get()).empty());
    const auto blank = PointIn(*Text.Get(), 402);
    blank->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    ASSERT_EQ(TextOf(*blank.Get()), L"\r\n");
    blank->ScrollIntoView(TRUE);
    const std::vector<double> blankShown = rectanglesOf(*blank.Get());
    ASSERT_EQ(blankShown.size(), 4u);
    EXPECT_EQ(blankShown[2], Memo().BlankWidth());
    EXPECT_GT(blankShown[2], 0);
}

struct TSelectionEventCase {
    const char* Name = nullptr;
    std::function<void(MemoProviderTest&)> Before;
    std::function<void(MemoProviderTest&)> Act;
    int Events = 0;
};

void PrintTo(const TSelectionEventCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Presses a key in the log through the message loop, where the window's shortcuts are.
void PressThroughTheLoop(HWND window, WPARAM key, bool control)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = static_cast<BYTE>(control ? 0x80 : 0);
    SetKeyboardState(keys);
    PostMessageW(window, WM_KEYDOWN, key, 1);
    Application().ProcessMessages();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// Finds "component" with the Find dialog, which it leaves closed.
void FindComponent(MemoProviderTest& test, bool closeAfter = true)
{
    PressThroughTheLoop(test.Memo().Handle(), 'F', true);
    const HWND dialog = FindTopLevelWindow(GetCurrentProcessId(), L"#32770", L"Find");
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, edt1, L"component");
    const TDialogCatcher catcher(IDOK, L"Pellwick");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    EXPECT_TRUE(catcher.Seen().empty());
    if (closeAfter) {
        SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
        Application().ProcessMessages();
    }
}

const TSelectionEventCase SelectionEventCases[] = {
    {"ClearOnAnEmptyLog", [](MemoProviderTest&) {}, [](MemoProviderTest& t) { t.Memo().Clear(); }, 0},
    {"ClearWithASelection", [](MemoProviderTest& t) { t.PressKey('A', true); },
     [](MemoProviderTest& t) { t.Memo().Clear(); }, 1},
    {"OutputAfterTheCaret", [](MemoProviderTest&) {}, [](MemoProviderTest& t) { t.Memo().Append(L"more\r\n"); }, 0},
    {"ALoneCrThatMovesTheCaret", [](MemoProviderTest& t) { t.PressKey(VK_END, true); },
     [](MemoProviderTest& t) { t.Memo().Append(L"\r12"); }, 1},
    {"SelectAll", [](MemoProviderTest&) {}, [](MemoProviderTest& t) { t.PressKey('A', true); }, 1},
    {"SelectAllAgain", [](MemoProviderTest& t) { t.PressKey('A', true); },
     [](MemoProviderTest& t) { t.PressKey('A', true); }, 0},
    {"Right", [](MemoProviderTest&) {}, [](MemoProviderTest& t) { t.PressKey(VK_RIGHT); }, 1},
    {"LeftAtTheStart", [](MemoProviderTest&) {}, [](MemoProviderTest& t) { t.PressKey(VK_LEFT); }, 0},
    {"FindNext", [](MemoProviderTest&) {}, [](MemoProviderTest& t) { FindComponent(t); }, 1},
    {"F3", [](MemoProviderTest& t) { FindComponent(t); },
     [](MemoProviderTest& t) { PressThroughTheLoop(t.Memo().Handle(), VK_F3, false); }, 1},
    {"RangeSelect", [](MemoProviderTest&) {},
     [](MemoProviderTest& t) {
         const auto line = PointIn(t.TextPattern(), 3);
         line->ExpandToEnclosingUnit(Uia::TextUnit_Line);
         line->Select();
     },
     1},
};

class SelectionEventTable : public MemoProviderTest, public ::testing::WithParamInterface<TSelectionEventCase> {};

TEST_P(SelectionEventTable, OneSelectionEventForEachChangeAndNoneWithoutOne)
{
    const TSelectionEventCase& c = GetParam();
    Memo().SetAutomationCore(CountingCore);
    SetFocus(Memo().Handle());
    if (std::string(c.Name) != "ClearOnAnEmptyLog")
        Memo().Append(L"progress at 1234\r\na component\r\nthe component");
    if (std::string(c.Name) == "ALoneCrThatMovesTheCaret")
        Memo().Append(L"\r\nprogress at 1234");
    c.Before(*this);
    Application().ProcessMessages();
    EventCounts() = {};
    c.Act(*this);
    Application().ProcessMessages();
    EXPECT_EQ(EventCounts().SelectionChanged, c.Events);
    Memo().SetAutomationCore(Uia::Core);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionEventTable, ::testing::ValuesIn(SelectionEventCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// A text-changed event tells of a change to the text, once the view has caught up with it: none
// where nothing changed.
TEST_F(MemoProviderTest, TextChangedIsRaisedOnlyWhereTheTextChanged)
{
    struct TCase {
        const char* Name;
        const wchar_t* Before; // the log's text
        std::function<void(TMemo&)> Act;
        int Events;
    };
    const TCase cases[] = {
        {"ClearOfAnEmptyLog", L"", [](TMemo& log) { log.Clear(); }, 0},
        {"ClearOfText", L"a component\r\n", [](TMemo& log) { log.Clear(); }, 1},
        {"ClearTwice", L"a component\r\n", [](TMemo& log) {
                                                    log.Clear();
                                                    log.Clear();
                                                }, 1},
        {"Output", L"", [](TMemo& log) { log.Append(L"more\r\n"); }, 1},
    };
    Memo().SetAutomationCore(CountingCore);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Memo().Clear();
        Memo().Append(c.Before);
        Memo().Update();
        EventCounts() = {};
        c.Act(Memo());
        Memo().Update();
        EXPECT_EQ(EventCounts().TextChanged, c.Events);
    }
    Memo().SetAutomationCore(Uia::Core);
}

// Whether text read from the log during runs is whole: every line that is neither the first (which
// Clear Log may have cut) nor the last (which may still grow) is one that the log shows, and every CR
// comes with its LF.
bool IsWhole(const std::wstring& text, const std::vector<std::wstring>& lines)
{
    std::vector<std::wstring> read;
    for (size_t start = 0;;) {
        const size_t end = text.find(L"\r\n", start);
        read.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 2;
    }
    for (size_t i = 0; i < read.size(); ++i) {
        if (read[i].find_first_of(L"\r\n") != std::wstring::npos)
            return false;
        if (i > 0 && i + 1 < read.size() && std::find(lines.begin(), lines.end(), read[i]) == lines.end())
            return false;
    }
    return true;
}

TEST_F(MemoProviderTest, EveryCallFromAnotherThreadIsSafeDuringRunsAndClearLog)
{
    // Progress redrawn with a CR, then lines with a character outside the BMP, written in 400 pieces.
    Script(L"every:400:2:working 123456\\rok\\r\\nline \\xF0\\x9F\\x98\\x80 of text\\r\\n\nexit:0");
    FillUnpack();
    const std::vector<std::wstring> lines = {Echo(UnpackParams()).substr(0, Echo(UnpackParams()).size() - 2), L"ok",
                                             L"line \U0001F600 of text", L"<< ExitCode = 0"};
    RECT log{};
    GetWindowRect(Memo().Handle(), &log);
    const auto calls = EveryCall({static_cast<double>(log.left + 10), static_cast<double>(log.top + 10)});
    std::atomic<bool> stop = false;
    std::atomic<bool> stopped = false;
    std::atomic<int> rounds = 0;
    std::vector<std::string> failures;
    std::thread client([&] {
        while (!stop) {
            TInterfacePtr<Uia::ITextRangeProvider> document;
            if (FAILED(Text->get_DocumentRange(document.Put())))
                continue;
            TBstr text;
            if (SUCCEEDED(document->GetText(-1, text.Put())) && !IsWhole(text.Text(), lines))
                failures.push_back("torn text: " + testing::PrintToString(text.Text()));
            for (const TCall& call : calls) {
                const HRESULT result = call.Call(*Text.Get(), *Provider.Get(), *document.Get());
                if (FAILED(result) && result != Uia::InvalidOperation)
                    failures.push_back(std::string(call.Name) + " answered " + std::to_string(result));
            }
            ++rounds;
        }
        stopped = true;
    });
    std::atomic<bool> running = true;
    std::thread user([&] {
        while (running) {
            Sleep(30);
            SendMessageTimeoutW(Form->btnClearLog.Handle(), BM_CLICK, 0, 0, SMTO_NORMAL, 5000, nullptr);
        }
    });
    for (int run = 0; run < 3; ++run)
        Click(Form->btnRun);
    running = false;
    stop = true;
    // The client's calls wait for this thread: it goes on taking them until the client is done.
    while (!stopped) {
        Application().ProcessMessages();
        Sleep(1);
    }
    client.join();
    while (user.joinable()) {
        Application().ProcessMessages();
        user.join();
    }
    EXPECT_GT(rounds, 3);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, the first: " << failures.front();
}

} // namespace
