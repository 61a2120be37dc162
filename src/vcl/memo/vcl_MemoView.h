#pragma once

#include "u_LogText.h"
#include "u_TextPosition.h"

#include <windows.h>

#include <cstddef>
#include <memory>

// What the log's UI Automation provider and its ranges need of the view that shows the text. Points
// and rectangles are in screen coordinates.
class IMemoView {
public:
    IMemoView(const IMemoView&) = delete;
    IMemoView& operator=(const IMemoView&) = delete;

    virtual const TLogText& Model() const noexcept = 0;
    // The selection runs from its anchor to the caret, either way round.
    virtual TTextPosition Anchor() const noexcept = 0;
    virtual TTextPosition Caret() const noexcept = 0;
    // Positions outside the text are taken into it.
    virtual void Select(TTextPosition anchor, TTextPosition caret) = 0;
    // The top left of a position, and the position under a point.
    virtual POINT PointOf(TTextPosition position) = 0;
    virtual TTextPosition PositionAt(POINT point) = 0;
    virtual int LineHeight() const noexcept = 0;
    // The width of a blank, which a line break in a range takes where it lies.
    virtual int BlankWidth() = 0;
    // The lines that show, even in part: the first, and the one after the last.
    virtual std::pair<size_t, size_t> LinesInView() const = 0;
    // Where the view shows text; what lies outside it does not show.
    virtual RECT TextRect() const = 0;
    // Scrolls a range into view: its first line at the top, or its last one at the bottom, and its
    // start across.
    virtual void ShowRange(TTextPosition start, TTextPosition end, bool atTop) = 0;
    // The view's window, for what UI Automation asks of the window itself.
    virtual HWND Window() const noexcept = 0;

protected:
    IMemoView() = default;
    ~IMemoView() = default;
};

// The view as the automation objects made for it reach it: the view while its window lives, then
// nothing, and the thread and window where it lives. The provider and all its ranges share one. The
// view is read and let go only on its own thread.
struct TMemoViewLink {
    IMemoView* View = nullptr;
    HWND Window = nullptr;
    DWORD Thread = 0;
};
using TMemoViewLinkPtr = std::shared_ptr<TMemoViewLink>;
