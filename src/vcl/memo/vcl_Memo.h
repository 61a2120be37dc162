#pragma once

#include "vcl_Action.h"
#include "vcl_ClipboardCopy.h"
#include "vcl_Control.h"
#include "vcl_MemoAccessibility.h"
#include "u_Log.h"
#include "vcl_MemoView.h"
#include "vcl_ScrollBars.h"
#include "u_TextPosition.h"
#include "vcl_TextWidths.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The log view: lines of text with both scroll bars, which the user can scroll, select and copy
// (Ctrl+A, Ctrl+C, or the context menu, which also offers its owner's commands), with the caret, keys,
// mouse and wheel of an edit box. Adding text costs what the added text costs, however much the memo
// already holds, and painting costs only the lines in view. It answers
// WM_GETTEXT, WM_SETTEXT, EM_SETLIMITTEXT, WM_SETFONT and WM_GETFONT as an edit box does.
class TMemo : public TControl, public IMemoView {
public:
    using TPosition = TTextPosition;

    TMemo(const TControlDescription& description, const TCreateContext& context);
    ~TMemo() override;

    void Clear();
    // Adds log text at the end, as the text model takes it (a line ends at LF, a CR followed by text
    // replaces the last line's text, and a full log takes none of the program's text until it is
    // cleared). While the view shows the last line, it goes on showing it; once the user has scrolled
    // up, the view stays where it is. Gives false once the log is full.
    bool Append(const std::wstring& text, TOutputKind kind = TOutputKind::Program);
    // Draws at once what a redraw that is due would draw, scroll bars included: the end of a run shows
    // its last line without waiting for the next redraw.
    void Update();
    int LineCount() const { return static_cast<int>(FLog.Text().LineCount()); }
    std::wstring_view Line(size_t index) const { return FLog.Text().Line(index); }
    std::wstring SelectedText() const;
    int TopLine() const { return FTopLine; }
    // The lines that fit whole in the view.
    int VisibleLines() const;

    // Scrolls so that the line shows at the given row of the view (0: the top), as far as the text goes.
    void ShowLineAtRow(size_t line, int row);
    // While set (a Find dialog over the log is open), the selection shows in the highlight colours,
    // focused or not, as Notepad shows its match.
    void SetSelectionHighlighted(bool highlighted);
    // The commands of the memo's owner that its context menu offers after the memo's own (Copy,
    // Select All): each action that has a caption, labelled with its key.
    void SetMenuActions(std::vector<TAction> actions) { FMenuActions = std::move(actions); }
    // Saves what the log holds now to path, on a thread of its own: the window goes on answering,
    // and the log goes on taking text. A failure is reported once the save has ended.
    void SaveTo(const std::wstring& path);
    // Whether a save is going on; one at a time.
    bool Saving() const noexcept { return FLog.Saving(); }

    void SetAccessibleName(std::wstring name) { FAccessibility.SetName(std::move(name)); }
    TInterfacePtr<IRawElementProviderSimple> AutomationProvider() { return FAccessibility.Provider(); }
    // Where UI Automation's functions come from: a stand-in can count the events raised.
    void SetAutomationCore(TMemoAccessibility::TCoreSource core) noexcept { FAccessibility.SetCore(core); }

    // IMemoView: what UI Automation reads and does through the memo's provider.
    const TLogText& Model() const noexcept override { return FLog.Text(); }
    TPosition Anchor() const noexcept override { return FAnchor; }
    TPosition Caret() const noexcept override { return FCaret; }
    void Select(TPosition anchor, TPosition caret) override;
    POINT PointOf(TPosition position) override;
    TPosition PositionAt(POINT point) override;
    int LineHeight() const noexcept override { return FLineHeight; }
    int BlankWidth() override { return FWidths.Width(L" "); }
    std::pair<size_t, size_t> LinesInView() const override;
    RECT TextRect() const override;
    void ShowRange(TPosition start, TPosition end, bool atTop) override;
    HWND Window() const noexcept override { return Handle(); }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SelectAll();
    // Copies the selection to the clipboard, in pieces on a timer where it is long; a Clear during the
    // copy makes it start again, with the selection as it is then.
    void CopySelection();
    void CopyNextPiece();
    void Paint();
    // The selection's band and text colours.
    std::pair<COLORREF, COLORREF> SelectionColors() const;
    // coloured: the text's own colours are drawn.
    void PaintLine(HDC dc, size_t line, int y, const RECT& client, bool coloured);
    // Draws a line's characters from first to last, in their colours: first starts at firstX past
    // origin, the start of the line.
    void PaintColoured(HDC dc, size_t line, POINT origin, size_t first, size_t last, int firstX);
    // Puts the view at the given line and pixel within the text's bounds, ScrollTo shows it there.
    void ClampView(int topLine, int left);
    void ScrollTo(int topLine, int left);
    void ScheduleRedraw();
    // Brings the screen, the scroll bars, the caret and automation clients up to date. Output catching
    // up draws the scroll bars only a few times a second; what the user does, at once.
    void RedrawNow(bool catchingUp);
    void UpdateScrollBars(bool drawNow);
    int ContentWidth() const;
    int ColumnX(TPosition at);
    // The top left of a position in client coordinates.
    POINT ClientPointOf(TPosition position);
    void UpdateCaret();
    void ShowCaretInView();
    void MoveCaret(TPosition to, bool extend, bool keepGoalX = false);
    TPosition HitTest(POINT point);
    TPosition LineAtGoalX(size_t line);
    // Moves the caret on or back by the unit, where the text goes on.
    void StepCaret(TTextUnit unit, bool forward, bool extend);
    void SelectWordAt(POINT point);
    void KeyDown(WPARAM key);
    void Wheel(int delta, bool horizontal);
    void FontChanged(bool redraw);
    void ShowContextMenu(LPARAM at);
    void SaveEnded();

    HFONT FFont = nullptr; // as an edit box, the memo keeps the font it is given but does not own it
    TLog FLog;
    // The copy on its way to the clipboard, if one is going on, and the one it offers.
    std::unique_ptr<TClipboardCopy> FClipboardCopy;
    std::unique_ptr<TClipboardCopy> FClipboardOffer;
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
    bool FSelectionHighlighted = false;
    std::vector<TAction> FMenuActions;
    TScrollBars FScrollBars;
    TMemoAccessibility FAccessibility;
};
