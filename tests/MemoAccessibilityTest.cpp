// The log and the path fields as assistive tools see them: the log's UI Automation provider, with its
// Text and Value patterns, and the names of the fields and their browse buttons.
#include "MainWindowFixture.h"
#include "WindowQueries.h"
#include "u_InterfacePtr.h"
#include "vcl_UiAutomation.h"

#include <oleacc.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using MemoAccessibilityTest = MainWindowTest;

namespace {

// IAccessible's identifier; MinGW-w64's 64-bit uuid and oleacc libraries both define IID_IAccessible.
constexpr IID AccessibleInterface{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// A string handed out by a COM call, freed when the holder goes.
class TBstr {
public:
    TBstr() = default;
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    ~TBstr() { SysFreeString(FValue); }
    BSTR* Put() { return &FValue; }
    std::wstring Text() const { return FValue ? std::wstring(FValue, SysStringLen(FValue)) : std::wstring(); }

private:
    BSTR FValue = nullptr;
};

std::wstring TextOf(Uia::ITextRangeProvider& range, int maxLength = -1)
{
    TBstr text;
    EXPECT_EQ(range.GetText(maxLength, text.Put()), S_OK);
    return text.Text();
}

template <class T>
TInterfacePtr<T> PatternOf(IRawElementProviderSimple& provider, PATTERNID pattern, const IID& iid)
{
    TInterfacePtr<IUnknown> unknown;
    EXPECT_EQ(provider.GetPatternProvider(pattern, unknown.Put()), S_OK);
    TInterfacePtr<T> typed;
    if (unknown)
        unknown->QueryInterface(iid, reinterpret_cast<void**>(typed.Put()));
    return typed;
}

// The ranges in a SAFEARRAY that a call handed out; the array goes with the call.
std::vector<TInterfacePtr<Uia::ITextRangeProvider>> RangesOf(SAFEARRAY* array)
{
    std::vector<TInterfacePtr<Uia::ITextRangeProvider>> ranges;
    if (!array)
        return ranges;
    LONG low = 0;
    LONG high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        IUnknown* unknown = nullptr;
        SafeArrayGetElement(array, &i, &unknown);
        TInterfacePtr<Uia::ITextRangeProvider> range;
        unknown->QueryInterface(Uia::IID_ITextRangeProvider, reinterpret_cast<void**>(range.Put()));
        unknown->Release();
        ranges.push_back(std::move(range));
    }
    SafeArrayDestroy(array);
    return ranges;
}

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

    TInterfacePtr<Uia::ITextRangeProvider> DocumentRange() const
    {
        TInterfacePtr<Uia::ITextRangeProvider> range;
        EXPECT_EQ(Text->get_DocumentRange(range.Put()), S_OK);
        return range;
    }

    // A range collapsed at the start of the text, moved on by that many characters.
    TInterfacePtr<Uia::ITextRangeProvider> PointAt(int characters) const
    {
        TInterfacePtr<Uia::ITextRangeProvider> range = DocumentRange();
        range->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, range.Get(), Uia::TextPatternRangeEndpoint_Start);
        int moved = 0;
        range->Move(Uia::TextUnit_Character, characters, &moved);
        EXPECT_EQ(moved, characters);
        return range;
    }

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

// What a client of UI Automation in another apartment learns of a window, through the platform's
// node functions, which ask the window with WM_GETOBJECT.
struct TClientView {
    bool Missing = false; // the platform lacks the node functions
    HRESULT Found = E_FAIL;
    std::wstring Name;
    LONG ControlType = 0;
};

TClientView AskAsAClient(HWND window)
{
    TClientView view;
    // Clients must not ask from the window's own thread, which meanwhile serves the questions.
    std::atomic<bool> done{false};
    std::thread client([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const HMODULE module = GetModuleHandleW(L"uiautomationcore.dll");
        using TNodeFromHandle = HRESULT(WINAPI*)(HWND, HANDLE*);
        using TGetPropertyValue = HRESULT(WINAPI*)(HANDLE, PROPERTYID, VARIANT*);
        using TNodeRelease = BOOL(WINAPI*)(HANDLE);
        const auto nodeFromHandle =
            reinterpret_cast<TNodeFromHandle>(reinterpret_cast<void*>(GetProcAddress(module, "UiaNodeFromHandle")));
        const auto getPropertyValue =
            reinterpret_cast<TGetPropertyValue>(reinterpret_cast<void*>(GetProcAddress(module, "UiaGetPropertyValue")));
        const auto nodeRelease =
            reinterpret_cast<TNodeRelease>(reinterpret_cast<void*>(GetProcAddress(module, "UiaNodeRelease")));
        HANDLE node = nullptr;
        view.Missing = !nodeFromHandle || !getPropertyValue || !nodeRelease;
        if (!view.Missing)
            view.Found = nodeFromHandle(window, &node);
        if (!view.Missing && SUCCEEDED(view.Found)) {
            VARIANT value;
            if (SUCCEEDED(getPropertyValue(node, Uia::NamePropertyId, &value)) && value.vt == VT_BSTR)
                view.Name = value.bstrVal;
            VariantClear(&value);
            if (SUCCEEDED(getPropertyValue(node, Uia::ControlTypePropertyId, &value)) && value.vt == VT_I4)
                view.ControlType = value.lVal;
            nodeRelease(node);
        }
        CoUninitialize();
        done = true;
    });
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Application().ProcessMessages();
    }
    client.join();
    return view;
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

TEST_F(MemoProviderTest, DocumentRangeAndValueHoldTheLogsText)
{
    Form->mmoLog.Append(L"first\r\nsecond line\nthird");
    const std::wstring all = L"first\r\nsecond line\r\nthird";
    const auto document = DocumentRange();
    EXPECT_EQ(TextOf(*document.Get()), all);
    EXPECT_EQ(TextOf(*document.Get(), 9), all.substr(0, 9));
    EXPECT_EQ(TextOf(*document.Get(), 0), L"");
    TBstr none;
    EXPECT_EQ(document->GetText(-2, none.Put()), E_INVALIDARG);

    auto value = PatternOf<Uia::IValueProvider>(*Provider.Get(), Uia::ValuePatternId, Uia::IID_IValueProvider);
    TBstr text;
    ASSERT_EQ(value->get_Value(text.Put()), S_OK);
    EXPECT_EQ(text.Text(), all);

    // Later output is in the range already handed out: it spans the document, not its old ends.
    Form->mmoLog.Append(L" and more");
    EXPECT_EQ(TextOf(*DocumentRange().Get()), all + L" and more");
}

TEST_F(MemoProviderTest, MovesLineByLineOverTheLog)
{
    const std::vector<std::wstring> lines = {L">> tool unpack", L"Unpacking", L"", L"  component 1",
                                             L"<< ExitCode = 0"};
    for (size_t i = 0; i < lines.size(); ++i)
        Form->mmoLog.Append(lines[i] + (i + 1 < lines.size() ? L"\r\n" : L""));

    const auto range = PointAt(0);
    ASSERT_EQ(range->ExpandToEnclosingUnit(Uia::TextUnit_Line), S_OK);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextOf(*range.Get()), lines[i] + (i + 1 < lines.size() ? L"\r\n" : L""));
        int moved = 0;
        ASSERT_EQ(range->Move(Uia::TextUnit_Line, 1, &moved), S_OK);
        EXPECT_EQ(moved, i + 1 < lines.size() ? 1 : 0);
    }
    int moved = 0;
    range->Move(Uia::TextUnit_Line, -3, &moved);
    EXPECT_EQ(moved, -3);
    EXPECT_EQ(TextOf(*range.Get()), lines[1] + L"\r\n");
    range->Move(Uia::TextUnit_Line, -5, &moved);
    EXPECT_EQ(moved, -1);
    // A paragraph is a line: the log does not wrap.
    range->Move(Uia::TextUnit_Paragraph, 3, &moved);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(TextOf(*range.Get()), lines[3] + L"\r\n");

    // The end moves on by lines too, and the start follows an end moved back past it.
    range->MoveEndpointByUnit(Uia::TextPatternRangeEndpoint_End, Uia::TextUnit_Line, 1, &moved);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(TextOf(*range.Get()), lines[3] + L"\r\n" + lines[4]);
    range->MoveEndpointByUnit(Uia::TextPatternRangeEndpoint_End, Uia::TextUnit_Line, -4, &moved);
    EXPECT_EQ(moved, -4);
    EXPECT_EQ(TextOf(*range.Get()), L"");
}

TEST_F(MemoProviderTest, ExpandsToTheUnitAroundAPoint)
{
    Form->mmoLog.Append(L"copy C:\\out\\file.bin  done\r\nnext");
    struct TCase {
        int At; // characters from the start
        Uia::TextUnit Unit;
        const wchar_t* Expected;
    };
    const TCase cases[] = {
        {0, Uia::TextUnit_Character, L"c"},
        {26, Uia::TextUnit_Character, L"\r\n"},
        {2, Uia::TextUnit_Word, L"copy "},
        {5, Uia::TextUnit_Word, L"C"},
        {6, Uia::TextUnit_Word, L":\\"},
        {9, Uia::TextUnit_Word, L"out"},
        {16, Uia::TextUnit_Word, L"."},
        {17, Uia::TextUnit_Word, L"bin  "},
        {21, Uia::TextUnit_Word, L"bin  "},
        {24, Uia::TextUnit_Word, L"done\r\n"},
        {28, Uia::TextUnit_Word, L"next"},
        {31, Uia::TextUnit_Word, L"next"},
        {12, Uia::TextUnit_Line, L"copy C:\\out\\file.bin  done\r\n"},
        {27, Uia::TextUnit_Line, L"next"},
        {12, Uia::TextUnit_Format, L"copy C:\\out\\file.bin  done\r\nnext"},
        {12, Uia::TextUnit_Page, L"copy C:\\out\\file.bin  done\r\nnext"},
        {12, Uia::TextUnit_Document, L"copy C:\\out\\file.bin  done\r\nnext"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.At << ", unit " << c.Unit);
        const auto range = PointAt(c.At);
        ASSERT_EQ(range->ExpandToEnclosingUnit(c.Unit), S_OK);
        EXPECT_EQ(TextOf(*range.Get()), c.Expected);
    }
}

TEST_F(MemoProviderTest, WordsAndCharactersMoveTheInsertionPoint)
{
    Form->mmoLog.Append(L"one two\r\nthree");
    struct TCase {
        Uia::TextUnit Unit;
        int Count;
        int Moved;
        const wchar_t* TextAfter; // from the insertion point to the end
    };
    const TCase cases[] = {
        {Uia::TextUnit_Character, 3, 3, L" two\r\nthree"},
        {Uia::TextUnit_Character, 8, 8, L"three"},
        {Uia::TextUnit_Character, 20, 13, L""},
        {Uia::TextUnit_Word, 1, 1, L"two\r\nthree"},
        {Uia::TextUnit_Word, 2, 2, L"three"},
        {Uia::TextUnit_Word, 5, 3, L""},
        {Uia::TextUnit_Document, 1, 1, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.Unit << ", count " << c.Count);
        const auto point = PointAt(0);
        int moved = 0;
        ASSERT_EQ(point->Move(c.Unit, c.Count, &moved), S_OK);
        EXPECT_EQ(moved, c.Moved);
        const auto rest = DocumentRange();
        rest->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_Start, point.Get(),
                                  Uia::TextPatternRangeEndpoint_Start);
        EXPECT_EQ(TextOf(*rest.Get()), c.TextAfter);
    }
}

TEST_F(MemoProviderTest, ComparesRangesAndEndpoints)
{
    Form->mmoLog.Append(L"abc\r\ndef");
    const auto document = DocumentRange();
    const auto line = PointAt(5);
    line->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    BOOL same = TRUE;
    EXPECT_EQ(document->Compare(line.Get(), &same), S_OK);
    EXPECT_FALSE(same);
    TInterfacePtr<Uia::ITextRangeProvider> clone;
    ASSERT_EQ(line->Clone(clone.Put()), S_OK);
    EXPECT_EQ(line->Compare(clone.Get(), &same), S_OK);
    EXPECT_TRUE(same);

    int order = 0;
    // The second line starts 4 characters after the first: "abc" and its line break.
    EXPECT_EQ(line->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, document.Get(),
                                     Uia::TextPatternRangeEndpoint_Start, &order), S_OK);
    EXPECT_EQ(order, 4);
    EXPECT_EQ(document->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, line.Get(),
                                         Uia::TextPatternRangeEndpoint_End, &order), S_OK);
    EXPECT_EQ(order, -7);
    EXPECT_EQ(document->CompareEndpoints(Uia::TextPatternRangeEndpoint_End, line.Get(),
                                         Uia::TextPatternRangeEndpoint_End, &order), S_OK);
    EXPECT_EQ(order, 0);
}

TEST_F(MemoProviderTest, SelectionAfterCtrlAIsTheWholeLog)
{
    Form->mmoLog.Append(L"first\r\nsecond\r\nlast");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(Text->GetSelection(&array), S_OK);
    auto before = RangesOf(array);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(TextOf(*before[0].Get()), L"");

    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(Form->mmoLog.Handle(), WM_KEYDOWN, 'A', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);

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
    const auto line = PointAt(8);
    line->ExpandToEnclosingUnit(Uia::TextUnit_Word);
    ASSERT_EQ(line->Select(), S_OK);
    EXPECT_EQ(Form->mmoLog.SelectedText(), L"second\r\n");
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
    ClientToScreen(Form->mmoLog.Handle(), &point);
    TInterfacePtr<Uia::ITextRangeProvider> atPoint;
    ASSERT_EQ(Text->RangeFromPoint({static_cast<double>(point.x), static_cast<double>(point.y)}, atPoint.Put()), S_OK);
    atPoint->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    EXPECT_EQ(TextOf(*atPoint.Get()), std::wstring(Form->mmoLog.Line(top + 2)) + L"\r\n");

    // The rectangle of that line is where the line is drawn.
    SAFEARRAY* rectangles = nullptr;
    ASSERT_EQ(atPoint->GetBoundingRectangles(&rectangles), S_OK);
    double* values = nullptr;
    SafeArrayAccessData(rectangles, reinterpret_cast<void**>(&values));
    ASSERT_EQ(rectangles->rgsabound[0].cElements, 4u);
    EXPECT_EQ(values[1], point.y - 1);
    EXPECT_EQ(values[3], Form->mmoLog.LineHeight());
    EXPECT_GT(values[2], 0);
    SafeArrayUnaccessData(rectangles);
    SafeArrayDestroy(rectangles);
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

} // namespace
