// The log's UI Automation provider and its ranges over the text model, with no window: a plain view
// of fixed-width characters stands where the log's window would.
#include "AutomationCalls.h"
#include "CountingCore.h"
#include "TextRangeQueries.h"
#include "u_Contrast.h"
#include "u_Exception.h"
#include "vcl_MemoAccessibility.h"
#include "vcl_MemoAutomationProvider.h"
#include "vcl_MemoView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Text in a view of 20 lines of 40 fixed-width characters, 8 pixels wide and 16 high, whose text
// starts at (100, 200) on the screen. Selecting, drawing and scrolling raise Failure while it is set.
class TPlainView final : public IMemoView {
public:
    // While nothing is scrolled, column c of line l is drawn at x = 100 + 8c and y = 200 + 16l.
    // The rectangles and points the tests expect are worked out from these numbers, so changing
    // one changes those expectations.
    static constexpr LONG Left = 100;
    static constexpr LONG Top = 200;
    static constexpr LONG CharWidth = 8;
    static constexpr int Height = 16;
    static constexpr size_t Rows = 20;
    static constexpr size_t Columns = 40;

    TLogText& Edit() noexcept { return FModel; }
    size_t TopLine() const noexcept { return FTop; }
    size_t LeftColumn() const noexcept { return FLeft; }
    std::exception_ptr Failure;

    const TLogText& Model() const noexcept override { return FModel; }
    TTextPosition Anchor() const noexcept override { return FAnchor; }
    TTextPosition Caret() const noexcept override { return FCaret; }
    void Select(TTextPosition anchor, TTextPosition caret) override
    {
        Fail();
        FAnchor = FModel.InText(anchor);
        FCaret = FModel.InText(caret);
    }
    POINT PointOf(TTextPosition position) override
    {
        Fail();
        return {Left + (static_cast<LONG>(position.Column) - static_cast<LONG>(FLeft)) * CharWidth,
                Top + (static_cast<LONG>(position.Line) - static_cast<LONG>(FTop)) * Height};
    }
    TTextPosition PositionAt(POINT point) override
    {
        Fail();
        const auto line = static_cast<size_t>(std::max(0L, static_cast<LONG>(FTop) + (point.y - Top) / Height));
        const auto column =
            FLeft + static_cast<size_t>(std::max(0L, (point.x - Left + CharWidth / 2) / CharWidth));
        return FModel.InText({line, column});
    }
    int LineHeight() const noexcept override { return Height; }
    int BlankWidth() override { return CharWidth; }
    std::pair<size_t, size_t> LinesInView() const override { return {FTop, FTop + Rows}; }
    RECT TextRect() const override
    {
        return {Left, Top, Left + static_cast<LONG>(Columns) * CharWidth, Top + static_cast<LONG>(Rows) * Height};
    }
    void ShowRange(TTextPosition start, TTextPosition end, bool atTop) override
    {
        Fail();
        const size_t line = atTop ? start.Line : end.Line;
        FTop = atTop ? line : line + 1 - std::min(line + 1, Rows);
        if (start.Column < FLeft || start.Column >= FLeft + Columns)
            FLeft = start.Column;
    }
    HWND Window() const noexcept override { return nullptr; }

private:
    // Rethrowing leaves Failure set, so one stored exception serves for a whole run of calls.
    void Fail() const
    {
        if (Failure)
            std::rethrow_exception(Failure);
    }

    TLogText FModel;
    TTextPosition FAnchor;
    TTextPosition FCaret;
    size_t FTop = 0;
    size_t FLeft = 0;
};

// The provider is given the link and not the view, so a test can take the view away by clearing
// Link->View while the provider and its ranges live on.
class MemoTextRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The thread recorded is the one that runs SetUp, which is also the one that runs the
        // test's body. Calls made straight from a test therefore come from the view's own thread.
        Link = std::make_shared<TMemoViewLink>(TMemoViewLink{&View, nullptr, GetCurrentThreadId()});
        Provider = TInterfacePtr<IRawElementProviderSimple>::Adopt(new TMemoAutomationProvider(Link, L"Log", L"mmoLog"));
        Text = PatternOf<Uia::ITextProvider>(*Provider.Get(), Uia::TextPatternId, Uia::IID_ITextProvider);
        // A fatal failure in SetUp keeps the test's body from running, so the helpers below can
        // dereference Text without a check.
        ASSERT_TRUE(Text);
    }

    TInterfacePtr<Uia::ITextRangeProvider> DocumentRange() const { return DocumentRangeOf(*Text.Get()); }
    TInterfacePtr<Uia::ITextRangeProvider> PointAt(int characters) const { return PointIn(*Text.Get(), characters); }
    TInterfacePtr<Uia::ITextRangeProvider> Selection() const { return SelectionOf(*Text.Get()); }
    // The text from a range's start to the end of the document.
    std::wstring TextAfter(Uia::ITextRangeProvider& range) const
    {
        // A new document range has its start moved up to the given range's start, and what is left
        // of it is the answer. The given range is not changed, so a test can go on moving it.
        const auto rest = DocumentRange();
        rest->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_Start, &range, Uia::TextPatternRangeEndpoint_Start);
        return TextOf(*rest.Get());
    }

    // Members are destroyed in reverse order, so the view outlives the provider and the link that
    // points to it. Keep it declared first.
    TPlainView View;
    TMemoViewLinkPtr Link;
    TInterfacePtr<IRawElementProviderSimple> Provider;
    TInterfacePtr<Uia::ITextProvider> Text;
};

TEST_F(MemoTextRangeTest, DocumentRangeAndValueHoldTheLogsText)
{
    View.Edit().Append(L"first\r\nsecond line\nthird");
    // The bare line feed in the input divides lines just as the CR LF does, and both come back as
    // CR LF.
    const std::wstring all = L"first\r\nsecond line\r\nthird";
    const auto document = DocumentRange();
    EXPECT_EQ(TextOf(*document.Get()), all);
    // Nine characters are the five of "first", the two of its line break and "se".
    EXPECT_EQ(TextOf(*document.Get(), 9), all.substr(0, 9));
    EXPECT_EQ(TextOf(*document.Get(), 0), L"");
    TBstr none;
    // UI Automation uses -1 for text without a limit. Another negative length is an error and not
    // a second way to ask for everything.
    EXPECT_EQ(document->GetText(-2, none.Put()), E_INVALIDARG);

    auto value = PatternOf<Uia::IValueProvider>(*Provider.Get(), Uia::ValuePatternId, Uia::IID_IValueProvider);
    TBstr text;
    ASSERT_EQ(value->get_Value(text.Put()), S_OK);
    EXPECT_EQ(text.Text(), all);

    // A range keeps the ends it was given: later output is not in the one handed out before it came,
    // and is in the document range asked for after it.
    View.Edit().Append(L" and more");
    EXPECT_EQ(TextOf(*document.Get()), all);
    EXPECT_EQ(TextOf(*DocumentRange().Get()), all + L" and more");
}

TEST_F(MemoTextRangeTest, ALineBreakIsTwoCharactersInOffsetsAndTextAndOneUnitInMoves)
{
    View.Edit().Append(L"ab\r\ncd");
    const auto document = DocumentRange();
    EXPECT_EQ(TextOf(*document.Get()), L"ab\r\ncd");
    int order = 0;
    EXPECT_EQ(document->CompareEndpoints(Uia::TextPatternRangeEndpoint_End, document.Get(),
                                         Uia::TextPatternRangeEndpoint_Start, &order), S_OK);
    // Two letters, two for the line break and two letters: 2 + 2 + 2.
    EXPECT_EQ(order, 6);
    EXPECT_EQ(TextAfter(*PointAt(4).Get()), L"cd");
    // A limit of 3 would cut between the CR and the LF. The break is then left out whole, so the
    // answer may be shorter than the limit; 4 has room for all of it.
    EXPECT_EQ(TextOf(*document.Get(), 3), L"ab");
    EXPECT_EQ(TextOf(*document.Get(), 4), L"ab\r\n");

    // A move over the line break takes it whole, as one unit.
    const auto point = PointAt(2);
    int moved = 0;
    ASSERT_EQ(point->Move(Uia::TextUnit_Character, 1, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(TextAfter(*point.Get()), L"cd");
    ASSERT_EQ(point->Move(Uia::TextUnit_Character, -1, &moved), S_OK);
    EXPECT_EQ(moved, -1);
    EXPECT_EQ(point->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, document.Get(),
                                      Uia::TextPatternRangeEndpoint_Start, &order), S_OK);
    // The step back lands before the CR, at offset 2, and not between the two characters at offset
    // 3.
    EXPECT_EQ(order, 2);

    // Found text that takes part of a line break takes all of it.
    TInterfacePtr<Uia::ITextRangeProvider> found;
    TBstr lf;
    *lf.Put() = SysAllocString(L"b\r");
    ASSERT_EQ(document->FindText(*lf.Put(), FALSE, FALSE, found.Put()), S_OK);
    ASSERT_TRUE(found);
    EXPECT_EQ(TextOf(*found.Get()), L"b\r\n");
}

TEST_F(MemoTextRangeTest, OnTheEmptyLastLineALineAWordAndACharacterAreEmpty)
{
    View.Edit().Append(L">> tool unpack\r\n<< ExitCode = 0\r\n");
    const TTextPosition end = View.Model().End();
    View.Select(end, end);
    for (const Uia::TextUnit unit : {Uia::TextUnit_Line, Uia::TextUnit_Word, Uia::TextUnit_Character}) {
        SCOPED_TRACE(unit);
        const auto caret = Selection();
        ASSERT_EQ(caret->ExpandToEnclosingUnit(unit), S_OK);
        EXPECT_EQ(TextOf(*caret.Get()), L"");
    }
    // Line by line from the top, each line is read once, and no move lands on the empty last line.
    const auto line = PointAt(0);
    line->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    const std::wstring lines[] = {L">> tool unpack\r\n", L"<< ExitCode = 0\r\n"};
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextOf(*line.Get()), lines[i]);
        int moved = 0;
        ASSERT_EQ(line->Move(Uia::TextUnit_Line, 1, &moved), S_OK);
        EXPECT_EQ(moved, i + 1 < std::size(lines) ? 1 : 0);
    }
    EXPECT_EQ(TextOf(*line.Get()), lines[1]);
}

// A reader that moves on from the last unit of a log ending in a line break stays on it (the move
// gives 0), and reads the units before it stepping back.
TEST_F(MemoTextRangeTest, MovesFromTheLastUnitStayThereAndStepBackOverTheText)
{
    View.Edit().Append(L">> tool unpack\r\n<< ExitCode = 0\r\n");
    struct TCase {
        Uia::TextUnit Unit;
        const wchar_t* Last;
        std::vector<std::wstring> Back; // what stepping back reads, from the last unit on
    };
    const TCase cases[] = {
        {Uia::TextUnit_Line, L"<< ExitCode = 0\r\n", {L">> tool unpack\r\n"}},
        {Uia::TextUnit_Word, L"\r\n", {L"0", L"= ", L"ExitCode ", L"<< ", L"\r\n", L"unpack"}},
        {Uia::TextUnit_Character, L"\r\n", {L"0", L" ", L"=", L" "}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Unit);
        const auto range = DocumentRange();
        ASSERT_EQ(range->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_Start, range.Get(),
                                             Uia::TextPatternRangeEndpoint_End), S_OK);
        int moved = 0;
        ASSERT_EQ(range->Move(c.Unit, -1, &moved), S_OK);
        ASSERT_EQ(moved, -1);
        ASSERT_EQ(TextOf(*range.Get()), L"");
        ASSERT_EQ(range->ExpandToEnclosingUnit(c.Unit), S_OK);
        ASSERT_EQ(TextOf(*range.Get()), c.Last);
        ASSERT_EQ(range->Move(c.Unit, 1, &moved), S_OK);
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(TextOf(*range.Get()), c.Last);
        for (const std::wstring& expected : c.Back) {
            ASSERT_EQ(range->Move(c.Unit, -1, &moved), S_OK);
            EXPECT_EQ(moved, -1);
            EXPECT_EQ(TextOf(*range.Get()), expected);
        }
    }
}

// All of the log is read-only: a range finds itself as the text with that attribute, and an empty
// range, holding no text, finds none.
TEST_F(MemoTextRangeTest, FindAttributeFindsTheReadOnlyTextOfARangeAndNoneInAnEmptyOne)
{
    View.Edit().Append(L"ab\r\ncd");
    VARIANT readOnly{};
    readOnly.vt = VT_BOOL;
    readOnly.boolVal = VARIANT_TRUE;
    const struct {
        TInterfacePtr<Uia::ITextRangeProvider> Range;
        const wchar_t* Found; // none where null
    } cases[] = {{DocumentRange(), L"ab\r\ncd"}, {PointAt(1), nullptr}, {PointAt(5), nullptr}};
    for (const auto& c : cases) {
        for (const BOOL backward : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::PrintToString(TextAfter(*c.Range.Get())) + (backward ? ", backward" : ""));
            TInterfacePtr<Uia::ITextRangeProvider> found;
            ASSERT_EQ(c.Range->FindAttribute(Uia::IsReadOnlyAttributeId, readOnly, backward, found.Put()), S_OK);
            ASSERT_EQ(found.Get() != nullptr, c.Found != nullptr);
            if (c.Found) {
                EXPECT_EQ(TextOf(*found.Get()), c.Found);
            }
        }
    }
}

TEST_F(MemoTextRangeTest, MovesLineByLineOverTheLog)
{
    const std::vector<std::wstring> lines = {L">> tool unpack", L"Unpacking", L"", L"  component 1",
                                             L"<< ExitCode = 0"};
    // The last line gets no break, so here the document ends in text. The test above covers a log
    // that ends with a break.
    for (size_t i = 0; i < lines.size(); ++i)
        View.Edit().Append(lines[i] + (i + 1 < lines.size() ? L"\r\n" : L""));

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

TEST_F(MemoTextRangeTest, ExpandsToTheUnitAroundAPoint)
{
    // The first line has 26 characters, its line break two more.
    View.Edit().Append(L"copy C:\\out\\file.bin  done\r\nnext");
    const wchar_t* const all = L"copy C:\\out\\file.bin  done\r\nnext";
    struct TCase {
        int At; // characters from the start
        Uia::TextUnit Unit;
        const wchar_t* Expected;
    };
    // The path takes offsets 5 to 19 and its two blanks 20 and 21, so 21 still belongs to the
    // path's word and 24 is inside "done". Offset 26 is the end of the first line's text and
    // belongs to the line break, which is a word by itself. Offset 32 is the end of the document:
    // with text on its line, a point there expands back to the last character or word. Format and
    // Page come out as the whole document.
    const TCase cases[] = {
        {0, Uia::TextUnit_Character, L"c"},
        {26, Uia::TextUnit_Character, L"\r\n"},
        {32, Uia::TextUnit_Character, L"t"},
        {2, Uia::TextUnit_Word, L"copy "},
        // The word that Ctrl+Right goes over: a space or a tab ends it, nothing else on the line.
        {5, Uia::TextUnit_Word, L"C:\\out\\file.bin  "},
        {6, Uia::TextUnit_Word, L"C:\\out\\file.bin  "},
        {16, Uia::TextUnit_Word, L"C:\\out\\file.bin  "},
        {21, Uia::TextUnit_Word, L"C:\\out\\file.bin  "},
        {24, Uia::TextUnit_Word, L"done"},
        {26, Uia::TextUnit_Word, L"\r\n"},
        {28, Uia::TextUnit_Word, L"next"},
        {32, Uia::TextUnit_Word, L"next"},
        {12, Uia::TextUnit_Line, L"copy C:\\out\\file.bin  done\r\n"},
        {28, Uia::TextUnit_Line, L"next"},
        {12, Uia::TextUnit_Format, all},
        {12, Uia::TextUnit_Page, all},
        {12, Uia::TextUnit_Document, all},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.At << ", unit " << c.Unit);
        const auto range = PointAt(c.At);
        ASSERT_EQ(range->ExpandToEnclosingUnit(c.Unit), S_OK);
        EXPECT_EQ(TextOf(*range.Get()), c.Expected);
    }
}

TEST_F(MemoTextRangeTest, WordsAndCharactersMoveTheInsertionPoint)
{
    View.Edit().Append(L"one two\r\nthree");
    struct TCase {
        Uia::TextUnit Unit;
        int Count;
        int Moved;
        const wchar_t* TextAfter; // from the insertion point to the end
    };
    // The text has 14 offsets but 13 characters, as the line break counts once: 20 steps asked for
    // give 13 made, and 8 steps reach offset 9. Word steps stop at offsets 4, 7, 9 and 14, since
    // the break is a word of its own, so a fifth step finds nowhere to go.
    const TCase cases[] = {
        {Uia::TextUnit_Character, 3, 3, L" two\r\nthree"},
        {Uia::TextUnit_Character, 8, 8, L"three"},
        {Uia::TextUnit_Character, 9, 9, L"hree"},
        {Uia::TextUnit_Character, 7, 7, L"\r\nthree"},
        {Uia::TextUnit_Character, 20, 13, L""},
        {Uia::TextUnit_Word, 1, 1, L"two\r\nthree"},
        {Uia::TextUnit_Word, 2, 2, L"\r\nthree"},
        {Uia::TextUnit_Word, 3, 3, L"three"},
        {Uia::TextUnit_Word, 5, 4, L""},
        {Uia::TextUnit_Document, 1, 1, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.Unit << ", count " << c.Count);
        const auto point = PointAt(0);
        int moved = 0;
        ASSERT_EQ(point->Move(c.Unit, c.Count, &moved), S_OK);
        EXPECT_EQ(moved, c.Moved);
        EXPECT_EQ(TextAfter(*point.Get()), c.TextAfter);
    }
}

TEST_F(MemoTextRangeTest, ComparesRangesAndEndpoints)
{
    View.Edit().Append(L"abc\r\ndef");
    const auto document = DocumentRange();
    const auto line = PointAt(5);
    line->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    // It starts as TRUE so that the first comparison has to write FALSE to pass. The second then
    // has to turn it back.
    BOOL same = TRUE;
    EXPECT_EQ(document->Compare(line.Get(), &same), S_OK);
    EXPECT_FALSE(same);
    TInterfacePtr<Uia::ITextRangeProvider> clone;
    ASSERT_EQ(line->Clone(clone.Put()), S_OK);
    EXPECT_EQ(line->Compare(clone.Get(), &same), S_OK);
    EXPECT_TRUE(same);

    int order = 0;
    // The second line starts 5 characters after the first: "abc" and its line break.
    EXPECT_EQ(line->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, document.Get(),
                                     Uia::TextPatternRangeEndpoint_Start, &order), S_OK);
    EXPECT_EQ(order, 5);
    EXPECT_EQ(document->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, line.Get(),
                                         Uia::TextPatternRangeEndpoint_End, &order), S_OK);
    // The result is this range's endpoint less the other's: the document starts at 0 and the
    // second line ends at 5 + 3 = 8, so 0 - 8.
    EXPECT_EQ(order, -8);
    EXPECT_EQ(document->CompareEndpoints(Uia::TextPatternRangeEndpoint_End, line.Get(),
                                         Uia::TextPatternRangeEndpoint_End, &order), S_OK);
    // The last line has no break after it, so its end is the document's end.
    EXPECT_EQ(order, 0);
}

TEST_F(MemoTextRangeTest, RectanglesCoverTheTextOfEachLineAndNoneForAnEmptyRange)
{
    View.Edit().Append(L"abc\r\ndefgh\r\n");
    SAFEARRAY* array = nullptr;
    const auto empty = PointAt(1);
    ASSERT_EQ(empty->GetBoundingRectangles(&array), S_OK);
    // A range with nothing to show answers with an array of no elements, not with a null pointer.
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(RectanglesOf(array).empty());

    const auto range = PointAt(1);
    int moved = 0;
    // Six characters from offset 1 are b, c, the line break, d, e and f, so the end moves by seven
    // offsets.
    range->MoveEndpointByUnit(Uia::TextPatternRangeEndpoint_End, Uia::TextUnit_Character, 6, &moved);
    ASSERT_EQ(TextOf(*range.Get()), L"bc\r\ndef");
    ASSERT_EQ(range->GetBoundingRectangles(&array), S_OK);
    // The line break is as wide as a blank.
    const std::vector<double> expected = {108, 200, 24, 16, 100, 216, 24, 16};
    EXPECT_EQ(RectanglesOf(array), expected);

    // A range that ends at the start of a line holds only the break before it.
    range->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    ASSERT_EQ(range->GetBoundingRectangles(&array), S_OK);
    // The width is three letters and the break, 4 * 8 = 32. The range's end is on the second line
    // at column 0, and no rectangle of zero width is added for it.
    EXPECT_EQ(RectanglesOf(array), (std::vector<double>{100, 200, 32, 16}));
}

TEST_F(MemoTextRangeTest, SelectsScrollsAndFindsThePositionAtAPoint)
{
    for (int i = 0; i < 50; ++i)
        View.Edit().Append(L"line " + std::to_wstring(i) + L"\r\n");
    const auto line = PointAt(0);
    int moved = 0;
    ASSERT_EQ(line->Move(Uia::TextUnit_Line, 30, &moved), S_OK);
    ASSERT_EQ(line->ExpandToEnclosingUnit(Uia::TextUnit_Word), S_OK);
    ASSERT_EQ(line->Select(), S_OK);
    EXPECT_EQ(View.Anchor(), (TTextPosition{30, 0}));
    EXPECT_EQ(View.Caret(), (TTextPosition{30, 5}));
    ASSERT_EQ(line->ScrollIntoView(FALSE), S_OK);
    EXPECT_EQ(View.TopLine(), 11u);
    ASSERT_EQ(line->ScrollIntoView(TRUE), S_OK);
    EXPECT_EQ(View.TopLine(), 30u);

    TInterfacePtr<Uia::ITextRangeProvider> atPoint;
    ASSERT_EQ(Text->RangeFromPoint({TPlainView::Left + 17, TPlainView::Top + 2 * TPlainView::Height + 3}, atPoint.Put()),
              S_OK);
    atPoint->ExpandToEnclosingUnit(Uia::TextUnit_Line);
    EXPECT_EQ(TextOf(*atPoint.Get()), L"line 32\r\n");

    SAFEARRAY* array = nullptr;
    ASSERT_EQ(Text->GetVisibleRanges(&array), S_OK);
    const auto visible = RangesOf(array);
    ASSERT_EQ(visible.size(), 1u);
    const std::wstring shown = TextOf(*visible[0].Get());
    EXPECT_TRUE(shown.starts_with(L"line 30\r\n")) << testing::PrintToString(shown);
    EXPECT_TRUE(shown.ends_with(L"line 49\r\n")) << testing::PrintToString(shown);
}

TEST_F(MemoTextRangeTest, AnswersElementNotAvailableOnceTheViewHasGone)
{
    View.Edit().Append(L"abc\r\ndef");
    const auto range = DocumentRange();
    // A client can hold a range for longer than the view lives. The range was made while the view
    // was there, and it must still look at the link at each call and not rely on what it found
    // earlier.
    Link->View = nullptr;
    for (const TCall& c : EveryCall({TPlainView::Left, TPlainView::Top})) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Call(*Text.Get(), *Provider.Get(), *range.Get()), Uia::ElementNotAvailable);
    }
}

TEST_F(MemoTextRangeTest, NoExceptionLeavesAMethodButItsHresult)
{
    View.Edit().Append(L"abc\r\ndef");
    const auto range = DocumentRange();
    // The calls that select, draw or scroll, where the view raises.
    const std::vector<std::string> failing = {"GetBoundingRectangles", "Select", "ScrollIntoView", "RangeFromPoint"};
    struct TCase {
        const char* Name;
        std::exception_ptr Failure;
        HRESULT Expected;
    };
    // Running out of memory has an HRESULT of its own. The other two, a standard exception and the
    // program's own type, both come out as E_FAIL.
    const TCase cases[] = {
        {"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), E_OUTOFMEMORY},
        {"StandardError", std::make_exception_ptr(std::runtime_error("failed")), E_FAIL},
        {"OurOwn", std::make_exception_ptr(Exception(L"failed")), E_FAIL},
    };
    for (const TCase& c : cases) {
        View.Failure = c.Failure;
        for (const TCall& call : EveryCall({TPlainView::Left, TPlainView::Top})) {
            SCOPED_TRACE(testing::Message() << c.Name << ", " << call.Name);
            const bool fails = std::find(failing.begin(), failing.end(), call.Name) != failing.end();
            const HRESULT result = call.Call(*Text.Get(), *Provider.Get(), *range.Get());
            if (fails)
                EXPECT_EQ(result, c.Expected);
            else
                EXPECT_TRUE(SUCCEEDED(result) || result == Uia::InvalidOperation) << std::hex << result;
        }
    }
}

TEST_F(MemoTextRangeTest, TheProviderAndItsRangesHaveOneIdentityEach)
{
    const auto range = DocumentRange();
    // COM requires that asking an object for IUnknown gives the same pointer whichever of its
    // interfaces is asked. The lambda therefore gets the interface first and then asks that
    // interface, not the original object, for IUnknown.
    const auto identity = [](IUnknown& object, const IID& iid) {
        TInterfacePtr<IUnknown> asked;
        EXPECT_EQ(object.QueryInterface(iid, reinterpret_cast<void**>(asked.Put())), S_OK);
        TInterfacePtr<IUnknown> unknown;
        EXPECT_EQ(asked->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Put())), S_OK);
        // The pointer is returned without a reference for the caller. It serves for comparing
        // while the fixture's Provider and the range above keep the objects alive.
        return unknown.Get();
    };
    IUnknown* const provider = identity(*Provider.Get(), IID_IUnknown);
    for (const IID* iid : {&IID_IRawElementProviderSimple, &Uia::IID_ITextProvider, &Uia::IID_IValueProvider})
        EXPECT_EQ(identity(*Provider.Get(), *iid), provider);
    EXPECT_EQ(identity(*range.Get(), Uia::IID_ITextRangeProvider), identity(*range.Get(), IID_IUnknown));
    void* other = nullptr;
    // The provider and a range are separate objects, so neither may answer for the other's
    // interface. A refused request must also set the caller's pointer to null, which the next
    // check looks at.
    EXPECT_EQ(Provider->QueryInterface(Uia::IID_ITextRangeProvider, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(range->QueryInterface(Uia::IID_ITextProvider, &other), E_NOINTERFACE);
    EXPECT_EQ(Provider->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(MemoAccessibility, TextChangesRaiseOneEventWhenTheViewCatchesUp)
{
    TPlainView view;
    TMemoAccessibility accessibility(view, L"mmoLog", CountingCore);
    // The counts are reached without going through the object under test, so what an earlier test
    // left in them has to be cleared first.
    EventCounts() = {};
    accessibility.TextChanged();
    accessibility.RaiseTextChanged();
    EXPECT_EQ(EventCounts().TextChanged, 0) << "no client has asked for the provider yet";

    // Asking for the provider is what turns the events on. The change reported before this raised
    // nothing, as there was no client to hear of it.
    const auto provider = accessibility.Provider();
    for (int piece = 0; piece < 3; ++piece) {
        view.Edit().Append(L"piece\r\n");
        accessibility.TextChanged();
    }
    // TextChanged by itself raises nothing. Three pieces of output are gathered into the one event
    // that the next RaiseTextChanged gives, so a burst of output does not flood a reader.
    EXPECT_EQ(EventCounts().TextChanged, 0);
    accessibility.RaiseTextChanged();
    EXPECT_EQ(EventCounts().TextChanged, 1);
    accessibility.RaiseTextChanged();
    // A second call with no new text in between adds no event, so the view may call this whenever
    // it catches up.
    EXPECT_EQ(EventCounts().TextChanged, 1);

    // The view's window going takes the provider's link to it.
    accessibility.Disconnect();
    VARIANT name;
    EXPECT_EQ(provider->GetPropertyValue(Uia::NamePropertyId, &name), Uia::ElementNotAvailable);
}

TEST(MemoAccessibility, TheSelectionIsReportedOnceForEachChangeAndNeverWithoutOne)
{
    TPlainView view;
    view.Edit().Append(L"one two\r\nthree");
    TMemoAccessibility accessibility(view, L"mmoLog", CountingCore);
    const auto provider = accessibility.Provider();
    struct TCase {
        TTextPosition Anchor;
        TTextPosition Caret;
        int Events = 0;
    };
    // The cases depend on their order, since each is compared with the selection that the one
    // before left. The first matches the selection a new view has, so it counts 0. A change of the
    // anchor alone counts, as from {0, 0}-{0, 3} to {0, 3}-{0, 3}, and so does swapping the two
    // ends over the same text.
    const TCase cases[] = {
        {{0, 0}, {0, 0}, 0}, {{0, 0}, {0, 3}, 1}, {{0, 0}, {0, 3}, 0}, {{0, 3}, {0, 3}, 1},
        {{1, 2}, {1, 2}, 1}, {{1, 2}, {0, 0}, 1}, {{0, 0}, {1, 2}, 1}, {{0, 0}, {1, 2}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Anchor) + " to " + testing::PrintToString(c.Caret));
        EventCounts() = {};
        view.Select(c.Anchor, c.Caret);
        accessibility.ReportSelection();
        // The repeated report must add nothing: a changed selection has to come out as 1, not 2.
        accessibility.ReportSelection();
        EXPECT_EQ(EventCounts().SelectionChanged, c.Events);
    }
}

TEST_F(MemoTextRangeTest, MovesGiveTheUnitsMovedAndASurrogatePairIsOneCharacter)
{
    // U+1F600 is two UTF-16 units, D83D DE00: the pair takes offsets 1 and 2, the line break 4 and 5.
    View.Edit().Append(L"a\U0001F600b\r\ncd");
    struct TCase {
        int At; // offset
        Uia::TextUnit Unit;
        int Count;
        int Moved;
        const wchar_t* TextAfter; // from the insertion point to the end
    };
    // The 8 offsets hold 6 characters: a, the pair, b, the break, c and d. They hold 3 words, with
    // the break as one of them, and 2 lines. INT_MIN is here because its negation does not fit in
    // an int, so a count made positive by negating it would overflow.
    const TCase cases[] = {
        {1, Uia::TextUnit_Character, 1, 1, L"b\r\ncd"},
        {0, Uia::TextUnit_Character, 2, 2, L"b\r\ncd"},
        {3, Uia::TextUnit_Character, 1, 1, L"\r\ncd"},
        {3, Uia::TextUnit_Character, 3, 3, L"d"},
        {0, Uia::TextUnit_Character, INT_MAX, 6, L""},
        {8, Uia::TextUnit_Character, INT_MIN, -6, L"a\U0001F600b\r\ncd"},
        {8, Uia::TextUnit_Character, -3, -3, L"\r\ncd"},
        {6, Uia::TextUnit_Character, -2, -2, L"b\r\ncd"},
        {0, Uia::TextUnit_Word, INT_MAX, 3, L""},
        {0, Uia::TextUnit_Line, INT_MAX, 2, L""},
        {8, Uia::TextUnit_Line, INT_MIN, -2, L"a\U0001F600b\r\ncd"},
        {8, Uia::TextUnit_Word, INT_MIN, -3, L"a\U0001F600b\r\ncd"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.At << ", unit " << c.Unit << ", count " << c.Count);
        const auto point = PointAt(c.At);
        int moved = 0;
        ASSERT_EQ(point->Move(c.Unit, c.Count, &moved), S_OK);
        EXPECT_EQ(moved, c.Moved);
        EXPECT_EQ(TextAfter(*point.Get()), c.TextAfter);
        // The same count is tried on one endpoint of a new empty range. The end moves forward and
        // the start moves back, so the moving endpoint goes away from the other and does not push
        // it along.
        const auto end = PointAt(c.At);
        ASSERT_EQ(end->MoveEndpointByUnit(c.Count > 0 ? Uia::TextPatternRangeEndpoint_End
                                                      : Uia::TextPatternRangeEndpoint_Start,
                                          c.Unit, c.Count, &moved),
                  S_OK);
        EXPECT_EQ(moved, c.Moved);
    }

    // A reader's loop by character: each step is one character, and the steps rebuild the text.
    const auto reader = PointAt(0);
    std::vector<std::wstring> characters;
    for (int moved = 1; moved == 1;) {
        TInterfacePtr<Uia::ITextRangeProvider> unit;
        ASSERT_EQ(reader->Clone(unit.Put()), S_OK);
        unit->ExpandToEnclosingUnit(Uia::TextUnit_Character);
        characters.push_back(TextOf(*unit.Get()));
        ASSERT_EQ(reader->Move(Uia::TextUnit_Character, 1, &moved), S_OK);
    }
    // There are seven entries for six characters. The step from offset 7 still moves by one, to
    // the end at 8, so the loop runs once more; there the expansion goes back to the last
    // character, a second "d", and the move gives 0.
    EXPECT_EQ(characters, (std::vector<std::wstring>{L"a", L"\U0001F600", L"b", L"\r\n", L"c", L"d", L"d"}));

    // A cut never ends inside the pair.
    const auto document = DocumentRange();
    // Two units would be "a" and the first half of the pair, so the pair is dropped. Three have
    // room for both halves.
    EXPECT_EQ(TextOf(*document.Get(), 2), L"a");
    EXPECT_EQ(TextOf(*document.Get(), 3), L"a\U0001F600");
    // Shift+Right's step, as the view takes it.
    View.Select({0, 1}, *View.Model().Next({0, 1}, TTextUnit::Character));
    // Columns count UTF-16 units, so the character after column 1 begins at column 3.
    EXPECT_EQ(View.Caret(), (TTextPosition{0, 3}));
}

TEST_F(MemoTextRangeTest, FindTextSearchesAsFindDoesAndAcrossLineBreaks)
{
    View.Edit().Append(L"first line\r\nSecond \u017F \U0001F600\r\nlast");
    struct TCase {
        const wchar_t* What = nullptr;
        BOOL Backward = FALSE;
        BOOL IgnoreCase = FALSE;
        int From = 0; // the range searched, as offsets
        int To = 0;
        const wchar_t* Found = nullptr; // null: none
        int FoundAt = 0;
    };
    // The second line starts at offset 12, the pair is at 21 and "last" begins at 25. The search
    // from 4 to 28 cuts off the s of the first "st" and the t of the last, and a match has to lie
    // wholly inside the range. Backward takes the last match, 27, and not 3. Half of a surrogate
    // pair is not found inside the pair.
    const TCase cases[] = {
        {L"line\r\nsec", FALSE, TRUE, 0, 29, L"line\r\nSec", 6},
        {L"line\r\nsec", FALSE, FALSE, 0, 29, nullptr},
        {L"e\r", FALSE, FALSE, 0, 29, L"e\r\n", 9},
        {L"\nS", FALSE, FALSE, 0, 29, L"\r\nS", 10},
        // One case rule with Find: the long s lowers to itself, so s finds it in neither.
        {L"s ", FALSE, TRUE, 0, 29, nullptr},
        {L"st", TRUE, FALSE, 0, 29, L"st", 27},
        {L"st", FALSE, FALSE, 0, 29, L"st", 3},
        {L"st", FALSE, FALSE, 4, 28, nullptr},
        {L"\xDE00", FALSE, FALSE, 0, 29, nullptr},
        {L"\U0001F600", TRUE, FALSE, 0, 29, L"\U0001F600", 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.What)));
        const auto range = PointAt(c.From);
        range->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, PointAt(c.To).Get(),
                                   Uia::TextPatternRangeEndpoint_Start);
        TBstr what;
        *what.Put() = SysAllocString(c.What);
        TInterfacePtr<Uia::ITextRangeProvider> found;
        // Finding nothing is a success with a null range, so the HRESULT alone does not tell the
        // two apart.
        ASSERT_EQ(range->FindText(*what.Put(), c.Backward, c.IgnoreCase, found.Put()), S_OK);
        if (!c.Found) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(TextOf(*found.Get()), c.Found);
        // The start value is one that no case expects, so a comparison that failed to write its
        // result would show.
        int at = -1;
        found->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, DocumentRange().Get(),
                                Uia::TextPatternRangeEndpoint_Start, &at);
        EXPECT_EQ(at, c.FoundAt);
    }
}

TEST_F(MemoTextRangeTest, RectanglesCoverOnlyWhatIsInViewAndScrollingBringsTheStartIn)
{
    // The view shows 40 columns; the first line has 60, the second none.
    View.Edit().Append(std::wstring(60, L'x') + L"\r\n\r\nshort");
    const auto rectanglesOf = [](Uia::ITextRangeProvider& range) {
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(range.GetBoundingRectangles(&array), S_OK);
        return RectanglesOf(array);
    };
    // Makes the range between two offsets: a point at the first, its end then moved to the second.
    // The line break counts as two, so the blank line is at 62 and "short" starts at 64.
    const auto span = [this](int from, int to) {
        auto range = PointAt(from);
        range->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, PointAt(to).Get(),
                                   Uia::TextPatternRangeEndpoint_Start);
        return range;
    };
    const auto outOfView = span(50, 55);
    EXPECT_TRUE(rectanglesOf(*outOfView.Get()).empty());
    // Partly in view: up to the view's right edge.
    EXPECT_EQ(rectanglesOf(*span(35, 45).Get()), (std::vector<double>{380, 200, 40, 16}));
    // A blank line: its line break is as wide as a blank.
    const auto blank = span(62, 64);
    ASSERT_EQ(TextOf(*blank.Get()), L"\r\n");
    EXPECT_EQ(rectanglesOf(*blank.Get()), (std::vector<double>{100, 216, 8, 16}));

    ASSERT_EQ(outOfView->ScrollIntoView(TRUE), S_OK);
    // Column 50 is past the 40 shown, so it becomes the leftmost one. The same five characters
    // then start at the view's left edge, at 100, and are 40 wide.
    EXPECT_EQ(View.LeftColumn(), 50u);
    EXPECT_EQ(rectanglesOf(*outOfView.Get()), (std::vector<double>{100, 200, 40, 16}));
    // Now the start of the line is out of view across.
    EXPECT_TRUE(rectanglesOf(*span(0, 5).Get()).empty());
}

TEST_F(MemoTextRangeTest, AViewWithNoWindowAnswersOtherThreadsWithAnError)
{
    View.Edit().Append(L"abc\r\ndef");
    const auto range = DocumentRange();
    std::vector<std::pair<const char*, HRESULT>> results;
    // The results are gathered here and checked after the join, so the two threads do not touch
    // the vector at the same time and no lock is needed.
    std::thread other([&] {
        for (const TCall& c : EveryCall({TPlainView::Left, TPlainView::Top}))
            results.emplace_back(c.Name, c.Call(*Text.Get(), *Provider.Get(), *range.Get()));
    });
    other.join();
    for (const auto& [name, result] : results)
        EXPECT_EQ(result, RPC_E_WRONG_THREAD) << name;
}

} // namespace

namespace {

// The value of a range's attribute: its number, or -1 where it is mixed over the range.
long ColourAttribute(Uia::ITextRangeProvider& range, TEXTATTRIBUTEID attribute)
{
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(range.GetAttributeValue(attribute, &value), S_OK);
    const long number = value.vt == VT_I4 ? value.lVal : -1;
    EXPECT_TRUE(value.vt == VT_I4 || value.vt == VT_UNKNOWN) << value.vt;
    VariantClear(&value);
    return number;
}

TEST_F(MemoTextRangeTest, EachRunReportsTheColoursItIsDrawnIn)
{
    View.Edit().Append(L"plain \x1b[31mred\x1b[0m \x1b[97;44mon blue\x1b[0m\r\n");
    const auto range = [this](int from, int characters) {
        auto part = PointAt(from);
        int moved = 0;
        part->MoveEndpointByUnit(Uia::TextPatternRangeEndpoint_End, Uia::TextUnit_Character, characters, &moved);
        return part;
    };
    const auto foreground = [](Uia::ITextRangeProvider& part) {
        return ColourAttribute(part, Uia::ForegroundColorAttributeId);
    };
    const auto background = [](Uia::ITextRangeProvider& part) {
        return ColourAttribute(part, Uia::BackgroundColorAttributeId);
    };
    const long windowText = static_cast<long>(GetSysColor(COLOR_WINDOWTEXT));
    const long window = static_cast<long>(GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(foreground(*range(0, 5).Get()), windowText);
    EXPECT_EQ(background(*range(0, 5).Get()), window);
    const long red = foreground(*range(6, 3).Get());
    EXPECT_NE(red, windowText);
    EXPECT_GT(red & 0xFF, (red >> 8 & 0xFF) + 64) << "red is mostly red";
    EXPECT_GE(ContrastRatio(static_cast<TRgb>(red), static_cast<TRgb>(window)), 3.0);
    EXPECT_EQ(background(*range(6, 3).Get()), window);
    EXPECT_EQ(background(*range(10, 7).Get()), static_cast<long>(ColourValue(IndexedColour(4), 0)));
    // Over runs of different colours the attribute is mixed; an empty range has the colours at it.
    EXPECT_EQ(foreground(*range(0, 9).Get()), -1);
    EXPECT_EQ(background(*DocumentRange().Get()), -1);
    EXPECT_EQ(foreground(*range(7, 0).Get()), red);
}

} // namespace
