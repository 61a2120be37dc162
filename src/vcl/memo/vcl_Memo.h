#pragma once

#include "vcl_Controls.h"
#include "vcl_MemoAccessibility.h"
#include "vcl_TextPosition.h"
#include "vcl_TextWidths.h"

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The log view: lines of text with both scroll bars, which the user can scroll, select and copy
// (Ctrl+A, Ctrl+C, or the context menu), with the caret, keys, mouse and wheel of an edit box. Adding
// text costs what the added text costs, however much the memo already holds, and painting costs only
// the lines in view. It answers WM_GETTEXT, WM_SETTEXT, EM_SETLIMITTEXT, WM_SETFONT and WM_GETFONT as
// an edit box does.
class TMemo : public TControl {
public:
    using TPosition = TTextPosition;

    TMemo(const TControlDescription& description, const TCreateContext& context);
    ~TMemo() override;

    void Clear();
    // Adds text at the end, every CR LF and lone LF starting a new line; a lone CR drops the text of the
    // last line so far, what follows replacing it (as a console's progress does). While the view shows
    // the last line, it goes on showing it; once the user has scrolled up, the view stays where it is.
    // Raises Exception when the memo cannot hold it, leaving the memo as it was.
    void Append(const std::wstring& text);
    int LineCount() const { return static_cast<int>(FLineStarts.size()); }
    std::wstring_view Line(size_t index) const;
    std::wstring SelectedText() const;
    // The selection runs from its anchor to the caret, either way round.
    TPosition Anchor() const { return FAnchor; }
    TPosition Caret() const { return FCaret; }
    int TopLine() const { return FTopLine; }
    // The lines that fit whole in the view.
    int VisibleLines() const;
    int LineHeight() const noexcept { return FLineHeight; }

    // ---- What UI Automation reads and does through the memo's provider.
    void SetAccessibleName(std::wstring name) { FAccessibility.SetName(std::move(name)); }
    TInterfacePtr<IRawElementProviderSimple> AutomationProvider() { return FAccessibility.Provider(); }
    void Select(TPosition anchor, TPosition caret);
    // The position under a point, and the top left of a position, in client coordinates.
    TPosition PositionAt(POINT point) { return HitTest(point); }
    POINT PointOf(TPosition position);
    // Scrolls the line into view, at the top or at the bottom.
    void ShowLine(size_t line, bool atTop);

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    TPosition End() const;
    // Copies up to room characters of the text, lines joined by CR LF; gives the count copied.
    size_t CopyText(wchar_t* buffer, size_t room) const;
    void SelectAll();
    void CopySelection() const;
    void Paint();
    void PaintLine(HDC dc, size_t line, int y, const RECT& client);
    // Puts the view at the given line and pixel within the text's bounds, ScrollTo shows it there.
    void ClampView(int topLine, int left);
    void ScrollTo(int topLine, int left);
    void DropLastLineText();
    void ScheduleRedraw();
    void RedrawNow();
    void UpdateScrollBars();
    int ContentWidth() const;
    int ColumnX(TPosition at);
    POINT CaretPoint();
    void UpdateCaret();
    void ShowCaretInView();
    void MoveCaret(TPosition to, bool extend, bool keepGoalX = false);
    TPosition HitTest(POINT point);
    TPosition LineAtGoalX(size_t line);
    TPosition PreviousWord(TPosition from) const;
    TPosition NextWord(TPosition from) const;
    void SelectWordAt(POINT point);
    void KeyDown(WPARAM key);
    void Wheel(int delta, bool horizontal);
    void FontChanged(bool redraw);
    void ShowContextMenu(LPARAM at);

    // The lines' characters one after another, and where each line starts: one allocation for all
    // the text, however many lines it has.
    HFONT FFont = nullptr; // as an edit box, the memo keeps the font it is given but does not own it
    std::wstring FText;
    std::vector<size_t> FLineStarts{0};
    size_t FLength = 0; // characters, each line break counted as CR LF
    // Characters, line breaks counted as two. Past it comes "Text exceeds memo capacity", well before
    // a 32-bit process runs out of room: at two bytes a character, growing the text to its end needs
    // its old and new buffers at once, under 400 MB.
    static constexpr size_t DefaultCapacity = 100'000'000;
    size_t FLimit = DefaultCapacity;
    TTextWidths FWidths;
    int FLongestWidth = 0;  // pixels of the longest line, for the horizontal range
    int FLastLineWidth = 0; // pixels of the last line, which appends extend
    int FTopLine = 0;
    int FLeft = 0;
    int FLineHeight = 13;
    int FAverageCharWidth = 6;
    int FMargin = 2;
    int FCaretWidth = 1;
    int FGoalX = 0; // where Up and Down look for the caret's column, as the last horizontal move left it
    int FWheelRemainder[2] = {0, 0}; // vertical, horizontal: what is left of wheel deltas below a step
    TPosition FAnchor;
    TPosition FCaret;
    bool FFollowingOutput = true; // the view shows the last line, and goes on showing it as text comes
    bool FSelecting = false;
    bool FRedrawScheduled = false;
    TMemoAccessibility FAccessibility{*this};
};
