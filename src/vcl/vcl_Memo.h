#pragma once

#include "vcl_Controls.h"
#include "vcl_MemoAccessibility.h"
#include "vcl_TextPosition.h"

#include <string>
#include <string_view>
#include <vector>

// The log view: lines of text with both scroll bars, which the user can scroll, select and copy
// (Ctrl+A, Ctrl+C, or the context menu). Adding text costs what the added text costs, however much
// the memo already holds, and painting costs only the lines in view. It answers WM_GETTEXT,
// WM_SETTEXT and EM_SETLIMITTEXT as an edit box does.
class TMemo : public TControl {
public:
    using TPosition = TTextPosition;

    TMemo(const TControlDescription& description, const TCreateContext& context);
    ~TMemo() override;

    void Clear();
    // Adds text at the end, every CR LF, lone CR and lone LF starting a new line, and brings the last
    // line into view. Raises Exception when the memo cannot hold it, leaving the memo as it was.
    void Append(const std::wstring& text);
    int LineCount() const { return static_cast<int>(FLineStarts.size()); }
    std::wstring_view Line(size_t index) const;
    std::wstring SelectedText() const;
    void ChangeDpi(UINT dpi, HFONT font) override;

    // ---- What UI Automation reads and does through the memo's provider.
    void SetAccessibleName(std::wstring name) { FAccessibility.SetName(std::move(name)); }
    TInterfacePtr<IRawElementProviderSimple> AutomationProvider() { return FAccessibility.Provider(); }
    TPosition SelectionAnchor() const noexcept { return FAnchor; }
    TPosition SelectionCaret() const noexcept { return FCaret; }
    void Select(TPosition anchor, TPosition caret);
    int FirstVisibleLine() const noexcept { return FTopLine; }
    int LineHeight() const noexcept { return FLineHeight; }
    // The position under a point, and the top left of a position, in client coordinates.
    TPosition PositionAt(POINT point) const { return HitTest(point); }
    POINT PointOf(TPosition position) const;
    // Scrolls the line into view, at the top or at the bottom.
    void ShowLine(size_t line, bool atTop);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring AllText() const;
    void SelectAll();
    void CopySelection() const;
    void Paint();
    void PaintLine(HDC dc, size_t line, int y, const RECT& client) const;
    void ScrollTo(int topLine, int left);
    void ScheduleRedraw();
    void RedrawNow();
    void UpdateScrollBars();
    int VisibleLines() const;
    TPosition HitTest(POINT point) const;
    void KeyDown(WPARAM key);
    void MeasureFont(HFONT font);
    void ShowContextMenu(LPARAM at);

    // The lines' characters one after another, and where each line starts: one allocation for all
    // the text, however many lines it has.
    std::wstring FText;
    std::vector<size_t> FLineStarts{0};
    size_t FLength = 0;      // characters, each line break counted as CR LF
    size_t FLongestLine = 0; // characters of the longest line, for the horizontal range
    size_t FLimit = static_cast<size_t>(-1);
    int FTopLine = 0;
    int FLeft = 0;
    int FLineHeight = 13;
    int FAverageCharWidth = 6;
    int FMargin = 2;
    TPosition FAnchor;
    TPosition FCaret;
    bool FSelecting = false;
    bool FRedrawScheduled = false;
    TMemoAccessibility FAccessibility{*this};
};
