#include "vcl_Memo.h"

#include "vcl_EditMargin.h"
#include "vcl_HighContrast.h"
#include "vcl_LogColours.h"
#include "vcl_MemoViewCall.h"
#include "u_Contrast.h"
#include "u_Exception.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <windowsx.h>

namespace {


constexpr UINT_PTR RedrawTimer = 1;
constexpr UINT_PTR ScrollBarTimer = 2;
constexpr UINT_PTR CopyTimer = 3;
constexpr UINT RedrawDelayMs = 50;
constexpr double MinimumSelectionContrast = 3.0;
// Posted by a save's thread once the save has ended.
constexpr UINT SaveEndedMessage = WM_APP + 1;

const wchar_t* MemoWindowClass()
{
    return BoundWindowClass<TMemo>(L"TMemo", [](WNDCLASSEXW& windowClass) {
        windowClass.style = CS_DBLCLKS;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    });
}

bool KeyIsDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

UINT SystemSetting(UINT action, UINT fallback)
{
    UINT value = fallback;
    SystemParametersInfoW(action, 0, &value, 0);
    return value;
}

} // namespace

TMemo::TMemo(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context), FScrollBars(ScrollBarTimer), FAccessibility(*this, Name())
{
    CreateHandle(context, MemoWindowClass(), L"",
                 WS_VSCROLL | WS_HSCROLL | (description.TabOrder >= 0 ? WS_TABSTOP : 0), WS_EX_CLIENTEDGE, this);
    FontChanged(false);
}

TMemo::~TMemo()
{
    // The window's last messages still find the memo's text and state.
    DestroyHandle();
}

void TMemo::FontChanged(bool redraw)
{
    TEXTMETRICW metrics{};
    {
        const TWindowDc dc = WindowDc(Handle());
        const TSelectedObject font = SelectInto(dc.Get().Dc, FFont);
        GetTextMetricsW(dc.Get().Dc, &metrics);
        FMargin = EditMargin(dc.Get().Dc);
    }
    FLineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
    FAverageCharWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    FCaretWidth = std::max(1, static_cast<int>(SystemSetting(SPI_GETCARETWIDTH, 1)));
    FWidths.Reset(Handle(), FFont, FAverageCharWidth);
    FLongestWidth = FLastLineWidth = 0;
    for (size_t line = 0; line < FLog.Text().LineCount(); ++line) {
        FLastLineWidth = FWidths.Width(Line(line));
        FLongestWidth = std::max(FLongestWidth, FLastLineWidth);
    }
    FGoalX = ColumnX(FCaret);
    if (GetFocus() == Handle()) {
        DestroyCaret();
        CreateCaret(Handle(), nullptr, FCaretWidth, FLineHeight);
        ShowCaret(Handle());
    }
    ClampView(FFollowingOutput ? LineCount() : FTopLine, FLeft);
    UpdateScrollBars(true);
    UpdateCaret();
    if (redraw)
        InvalidateRect(Handle(), nullptr, FALSE);
}

void TMemo::Clear()
{
    const bool hadText = FLog.Text().Length() > 0;
    FLog.Clear();
    FLongestWidth = FLastLineWidth = FGoalX = 0;
    FAnchor = FCaret = {};
    FTopLine = FLeft = 0;
    FFollowingOutput = true;
    if (hadText)
        FAccessibility.TextChanged();
    // A run starts with a Clear: the view catches up with the next redraw, not on the run's way in.
    ScheduleRedraw();
    FAccessibility.ReportSelection();
}

bool TMemo::Append(const std::wstring& text, TOutputKind kind)
{
    const size_t length = FLog.Text().Length();
    const TPosition end = FLog.Text().End();
    const TPosition from = FLog.Append(text, kind);
    // A full log drops the tool's text: nothing to measure or to show.
    if (from == FLog.Text().End() && FLog.Text().Length() == length)
        return !FLog.Full();
    // Only the new text is measured: from where it starts on its line, and the lines after it. The
    // horizontal range keeps the width of a line that a lone CR replaced.
    for (size_t line = from.Line; line < FLog.Text().LineCount(); ++line) {
        const size_t column = line == from.Line ? from.Column : 0;
        // Text written back over the line (after a BS or a move) is measured from the line's start.
        const std::wstring_view characters = FLog.Text().Line(line);
        const int before =
            column == 0 ? 0 : from == end ? FLastLineWidth : FWidths.Width(characters.substr(0, column));
        FLastLineWidth = FWidths.Extend(before, characters.substr(column));
        FLongestWidth = std::max(FLongestWidth, FLastLineWidth);
    }
    // A lone CR that shortens the caret's line moves the caret with it.
    FAnchor = FLog.Text().InText(FAnchor);
    FCaret = FLog.Text().InText(FCaret);
    FAccessibility.ReportSelection();

    if (FFollowingOutput)
        FTopLine = std::max(0, LineCount() - VisibleLines());
    ScheduleRedraw();
    FAccessibility.TextChanged();
    return !FLog.Full();
}

void TMemo::ScheduleRedraw()
{
    // Text can come far more often than the screen needs it: the view catches up a few times a second.
    if (!FRedrawScheduled)
        FRedrawScheduled = SetTimer(Handle(), RedrawTimer, RedrawDelayMs, nullptr) != 0;
}

void TMemo::RedrawNow(bool catchingUp)
{
    if (FRedrawScheduled) {
        KillTimer(Handle(), RedrawTimer);
        FRedrawScheduled = false;
    }
    UpdateScrollBars(!catchingUp);
    UpdateCaret();
    InvalidateRect(Handle(), nullptr, FALSE);
    FAccessibility.RaiseTextChanged();
}

void TMemo::Update()
{
    // The text first, then the scroll bars: the end of a run shows as soon as it can.
    if (FRedrawScheduled)
        RedrawNow(true);
    UpdateWindow(Handle());
    UpdateScrollBars(true);
}

std::wstring TMemo::SelectedText() const
{
    return FLog.Text().Text(std::min(FAnchor, FCaret), std::max(FAnchor, FCaret));
}

void TMemo::Select(TPosition anchor, TPosition caret)
{
    FAnchor = FLog.Text().InText(anchor);
    MoveCaret(FLog.Text().InText(caret), true);
    FAccessibility.ReportSelection();
}

POINT TMemo::ClientPointOf(TPosition position)
{
    return {FMargin - FLeft + ColumnX(position), (static_cast<int>(position.Line) - FTopLine) * FLineHeight};
}

POINT TMemo::PointOf(TPosition position)
{
    POINT point = ClientPointOf(FLog.Text().InText(position));
    ClientToScreen(Handle(), &point);
    return point;
}

TMemo::TPosition TMemo::PositionAt(POINT point)
{
    ScreenToClient(Handle(), &point);
    return HitTest(point);
}

std::pair<size_t, size_t> TMemo::LinesInView() const
{
    RECT client{};
    GetClientRect(Handle(), &client);
    const int rows = std::max(1, (static_cast<int>(client.bottom) + FLineHeight - 1) / FLineHeight);
    const auto first = static_cast<size_t>(std::min(FTopLine, LineCount() - 1));
    return {first, first + static_cast<size_t>(rows)};
}

RECT TMemo::TextRect() const
{
    RECT client{};
    GetClientRect(Handle(), &client);
    MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

void TMemo::ShowRange(TPosition start, TPosition end, bool atTop)
{
    const size_t line = atTop ? start.Line : end.Line;
    const int row = static_cast<int>(std::min(line, FLog.Text().LineCount() - 1));
    // A start out of view across comes to the left edge.
    RECT client{};
    GetClientRect(Handle(), &client);
    const int x = ColumnX(FLog.Text().InText(start));
    const int left = x < FLeft || x + FMargin >= FLeft + client.right ? x : FLeft;
    ScrollTo(atTop ? row : row - VisibleLines() + 1, left);
}

void TMemo::ShowLineAtRow(size_t line, int row)
{
    ScrollTo(static_cast<int>(line) - row, FLeft);
}

void TMemo::SetSelectionHighlighted(bool highlighted)
{
    FSelectionHighlighted = highlighted;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TMemo::SelectAll()
{
    FAnchor = {};
    MoveCaret(FLog.Text().End(), true);
}

void TMemo::CopySelection()
{
    FClipboardCopy.reset();
    KillTimer(Handle(), CopyTimer);
    const TPosition from = std::min(FAnchor, FCaret);
    const TPosition to = std::max(FAnchor, FCaret);
    if (from == to)
        return;
    FClipboardCopy = std::make_unique<TClipboardCopy>(FLog.Text(), from, to);
    CopyNextPiece();
}

void TMemo::CopyNextPiece()
{
    if (!FClipboardCopy)
        return;
    switch (FClipboardCopy->Next(FLog.Text(), Handle())) {
    case TTextCopy::TStep::More:
        // A timer's turn comes after input and painting: the window answers between the pieces.
        SetTimer(Handle(), CopyTimer, USER_TIMER_MINIMUM, nullptr);
        return;
    case TTextCopy::TStep::Done:
        FClipboardOffer = std::move(FClipboardCopy);
        KillTimer(Handle(), CopyTimer);
        return;
    case TTextCopy::TStep::Again:
        CopySelection();
        return;
    }
}

int TMemo::VisibleLines() const
{
    RECT client{};
    GetClientRect(Handle(), &client);
    return std::max(1, static_cast<int>(client.bottom) / FLineHeight);
}

int TMemo::ContentWidth() const
{
    return FLongestWidth + 2 * FMargin;
}

void TMemo::UpdateScrollBars(bool drawNow)
{
    RECT client{};
    GetClientRect(Handle(), &client);
    FScrollBars.Set(Handle(), {LineCount() - 1, static_cast<UINT>(VisibleLines()), FTopLine},
                    {ContentWidth() - 1, static_cast<UINT>(std::max(1, static_cast<int>(client.right))), FLeft},
                    drawNow);
}

void TMemo::ClampView(int topLine, int left)
{
    RECT client{};
    GetClientRect(Handle(), &client);
    FTopLine = std::clamp(topLine, 0, std::max(0, LineCount() - VisibleLines()));
    FLeft = std::clamp(left, 0, std::max(0, ContentWidth() - static_cast<int>(client.right)));
    FFollowingOutput = FTopLine + VisibleLines() >= LineCount();
}

void TMemo::ScrollTo(int topLine, int left)
{
    ClampView(topLine, left);
    RedrawNow(false);
}

int TMemo::ColumnX(TPosition at)
{
    return FWidths.Width(Line(at.Line).substr(0, at.Column));
}

void TMemo::UpdateCaret()
{
    if (GetFocus() != Handle())
        return;
    const POINT at = ClientPointOf(FCaret);
    SetCaretPos(at.x, at.y);
}

void TMemo::ShowCaretInView()
{
    RECT client{};
    GetClientRect(Handle(), &client);
    const int line = static_cast<int>(FCaret.Line);
    int top = FTopLine;
    if (line < top)
        top = line;
    else if (line >= top + VisibleLines())
        top = line - VisibleLines() + 1;
    const int x = FMargin + ColumnX(FCaret);
    int left = FLeft;
    if (x - FMargin < left)
        left = x - FMargin;
    else if (x + FCaretWidth + FMargin > left + client.right)
        left = x + FCaretWidth + FMargin - client.right;
    ScrollTo(top, left);
}

void TMemo::MoveCaret(TPosition to, bool extend, bool keepGoalX)
{
    FCaret = to;
    if (!extend)
        FAnchor = to;
    if (!keepGoalX)
        FGoalX = ColumnX(to);
    ShowCaretInView();
}

TMemo::TPosition TMemo::HitTest(POINT point)
{
    // Rows above the view count down from -1: the division rounds down, never toward zero.
    const int y = static_cast<int>(point.y);
    const int row = FTopLine + (y >= 0 ? y : y - FLineHeight + 1) / FLineHeight;
    const size_t line = static_cast<size_t>(std::clamp(row, 0, LineCount() - 1));
    return {line, FWidths.ColumnAt(Line(line), static_cast<int>(point.x) + FLeft - FMargin)};
}

TMemo::TPosition TMemo::LineAtGoalX(size_t line)
{
    return {line, FWidths.ColumnAt(Line(line), FGoalX)};
}

void TMemo::StepCaret(TTextUnit unit, bool forward, bool extend)
{
    if (const auto to = forward ? FLog.Text().Next(FCaret, unit) : FLog.Text().Previous(FCaret, unit))
        MoveCaret(*to, extend);
}

void TMemo::SelectWordAt(POINT point)
{
    const TPosition at = HitTest(point);
    const std::wstring_view text = Line(at.Line);
    if (text.empty())
        return MoveCaret(at, false);
    const size_t under = FWidths.CharacterAt(text, static_cast<int>(point.x) + FLeft - FMargin);
    const auto [first, last] = FLog.Text().WordAt({at.Line, under});
    FAnchor = first;
    MoveCaret(last, true);
}

void TMemo::PaintLine(HDC dc, size_t line, int y, const RECT& client, bool coloured)
{
    const std::wstring_view text = Line(line);
    const int x = FMargin - FLeft;
    const RECT row{client.left, y, client.right, y + FLineHeight};
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));

    // Only the characters in view are drawn, found from the measured widths, so that a line of
    // millions of characters costs what a short one does. Glyphs may reach a little beyond their
    // advance, so a line height more is drawn on either side; the tabs keep their stops, counted from
    // the line's start.
    const int reach = std::max(FLineHeight, FAverageCharWidth);
    int drawnX = 0;
    const size_t drawnFirst = FWidths.Skip(text, drawnX, static_cast<int>(client.left) - x - reach);
    int pastX = drawnX;
    const std::wstring_view drawn = text.substr(drawnFirst);
    const size_t drawnCount =
        std::min(drawn.size(), FWidths.Skip(drawn, pastX, static_cast<int>(client.right) - x + reach) + 1);
    const auto drawPart = [&] {
        TabbedTextOutW(dc, x + drawnX, y, drawn.data(), static_cast<int>(drawnCount), 0, nullptr, x);
    };
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (coloured)
        PaintColoured(dc, line, {x, y}, drawnFirst, drawnFirst + drawnCount, drawnX);
    else
        drawPart();

    const TPosition from = std::min(FAnchor, FCaret);
    const TPosition to = std::max(FAnchor, FCaret);
    if (from == to || line < from.Line || line > to.Line)
        return;
    const size_t first = line == from.Line ? from.Column : 0;
    const size_t last = line == to.Line ? to.Column : text.size();
    // A selected line break shows as a little room after the line's text.
    const int breakWidth = line < to.Line ? FAverageCharWidth : 0;
    // Columns outside the drawn part lie out of view: only their side matters.
    const auto columnX = [&](size_t column) {
        if (column < drawnFirst)
            return static_cast<int>(client.left) - x - breakWidth - 1;
        if (column > drawnFirst + drawnCount)
            return static_cast<int>(client.right) - x + 1;
        return FWidths.Extend(drawnX, drawn.substr(0, column - drawnFirst));
    };
    const RECT band{x + columnX(first), y, x + columnX(last) + breakWidth, y + FLineHeight};
    const auto [bandColor, textColor] = SelectionColors();
    const TGdiObject<HBRUSH> brush(CreateSolidBrush(bandColor));
    FillRect(dc, &band, brush.Get());
    // The selected characters are drawn again, in the selection's colour, where the band lies: they
    // stand exactly where the line put them.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
    SetTextColor(dc, textColor);
    drawPart();
    RestoreDC(dc, saved);
}

void TMemo::PaintColoured(HDC dc, size_t line, POINT origin, size_t first, size_t last, int firstX)
{
    const std::wstring_view text = Line(line);
    int fromX = firstX;
    for (size_t column = first; column < last;) {
        size_t next = 0;
        const TColours colours = FLog.Text().ColoursAt({line, column}, next);
        next = std::clamp(next, column + 1, last);
        const int toX = FWidths.Extend(fromX, text.substr(column, next - column));
        const TDrawnColours drawn = DrawnColours(colours, false);
        if (colours.Background != DefaultColour) {
            const RECT cells{origin.x + fromX, origin.y, origin.x + toX, origin.y + FLineHeight};
            const TGdiObject<HBRUSH> brush(CreateSolidBrush(drawn.Background));
            FillRect(dc, &cells, brush.Get());
        }
        SetTextColor(dc, drawn.Text);
        TabbedTextOutW(dc, origin.x + fromX, origin.y, text.data() + column, static_cast<int>(next - column), 0,
                       nullptr, origin.x);
        fromX = toX;
        column = next;
    }
}

std::pair<COLORREF, COLORREF> TMemo::SelectionColors() const
{
    // While the Find dialog is open, its match is what the user looks for: it shows as a focused
    // selection, as in Notepad.
    if (GetFocus() == Handle() || FSelectionHighlighted)
        return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    // Greyed, as the system's shadow grey, but never so close to the background that it can't be seen:
    // where that grey is fainter than 3:1 (as for any part of a control that must be seen), mixed
    // toward the log's text just until it reaches 3:1, whatever the scheme. The text in it is in
    // whichever of the log's own colours stands out more.
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF band = MixReaching(background, GetSysColor(COLOR_BTNSHADOW), text, MinimumSelectionContrast);
    return {band, ContrastRatio(background, band) > ContrastRatio(text, band) ? background : text};
}

void TMemo::Paint()
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Handle(), &paint);
    RECT client{};
    GetClientRect(Handle(), &client);
    TSelectedObject font = SelectInto(dc, FFont);
    SetBkMode(dc, TRANSPARENT);
    const int first = FTopLine + static_cast<int>(paint.rcPaint.top) / FLineHeight;
    const int last = std::min(LineCount() - 1, FTopLine + static_cast<int>(paint.rcPaint.bottom) / FLineHeight);
    int y = (first - FTopLine) * FLineHeight;
    // In a high-contrast scheme, only the system's colours are drawn.
    const bool coloured = FLog.Text().HasColours() && !HighContrastOn();
    for (int line = first; line <= last; ++line, y += FLineHeight)
        PaintLine(dc, static_cast<size_t>(line), y, client, coloured);
    if (y < paint.rcPaint.bottom) {
        const RECT rest{client.left, y, client.right, paint.rcPaint.bottom};
        FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
    }
    font.Reset();
    EndPaint(Handle(), &paint);
}

void TMemo::KeyDown(WPARAM key)
{
    const bool control = KeyIsDown(VK_CONTROL);
    const bool extend = KeyIsDown(VK_SHIFT);
    const TPosition from = std::min(FAnchor, FCaret);
    const TPosition to = std::max(FAnchor, FCaret);
    const size_t lastLine = FLog.Text().LineCount() - 1;
    const auto page = static_cast<size_t>(VisibleLines());
    switch (key) {
    case 'A':
        if (control)
            SelectAll();
        break;
    case 'C':
    case VK_INSERT:
        if (control)
            CopySelection();
        break;
    case VK_LEFT:
        if (!control && !extend && from != to)
            MoveCaret(from, false);
        else
            StepCaret(control ? TTextUnit::Word : TTextUnit::Character, false, extend);
        break;
    case VK_RIGHT:
        if (!control && !extend && from != to)
            MoveCaret(to, false);
        else
            StepCaret(control ? TTextUnit::Word : TTextUnit::Character, true, extend);
        break;
    case VK_UP:
        MoveCaret(FCaret.Line > 0 ? LineAtGoalX(FCaret.Line - 1) : TPosition{}, extend, FCaret.Line > 0);
        break;
    case VK_DOWN:
        MoveCaret(FCaret.Line < lastLine ? LineAtGoalX(FCaret.Line + 1) : FLog.Text().End(), extend, FCaret.Line < lastLine);
        break;
    case VK_PRIOR:
        // The view and the caret move by the same page, as in an edit box.
        ScrollTo(FTopLine - static_cast<int>(page), FLeft);
        MoveCaret(LineAtGoalX(FCaret.Line - std::min(FCaret.Line, page)), extend, true);
        break;
    case VK_NEXT:
        ScrollTo(FTopLine + static_cast<int>(page), FLeft);
        MoveCaret(LineAtGoalX(std::min(lastLine, FCaret.Line + page)), extend, true);
        break;
    case VK_HOME:
        MoveCaret(control ? TPosition{} : TPosition{FCaret.Line, 0}, extend);
        break;
    case VK_END:
        MoveCaret(control ? FLog.Text().End() : TPosition{FCaret.Line, Line(FCaret.Line).size()}, extend);
        break;
    default:
        break;
    }
}

void TMemo::Wheel(int delta, bool horizontal)
{
    // Smooth wheels and touchpads send deltas below one notch: they add up until they make a step.
    int& remainder = FWheelRemainder[horizontal ? 1 : 0];
    if ((remainder < 0) != (delta < 0))
        remainder = 0;
    if (horizontal) {
        remainder += delta * static_cast<int>(SystemSetting(SPI_GETWHEELSCROLLCHARS, 3));
        const int characters = remainder / WHEEL_DELTA;
        remainder -= characters * WHEEL_DELTA;
        ScrollTo(FTopLine, FLeft + characters * FAverageCharWidth);
        return;
    }
    const UINT setting = SystemSetting(SPI_GETWHEELSCROLLLINES, 3);
    const int perNotch = setting == WHEEL_PAGESCROLL ? VisibleLines() : static_cast<int>(setting);
    remainder += delta * perNotch;
    const int lines = remainder / WHEEL_DELTA;
    remainder -= lines * WHEEL_DELTA;
    ScrollTo(FTopLine - lines, FLeft);
}

void TMemo::ShowContextMenu(LPARAM at)
{
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: below the caret, or at the view's edge when the caret is out of view.
        RECT client{};
        GetClientRect(Handle(), &client);
        const POINT caret = ClientPointOf(FCaret);
        point.x = std::clamp(caret.x, 0L, client.right);
        point.y = std::clamp(caret.y + FLineHeight, 0L, client.bottom);
        ClientToScreen(Handle(), &point);
    }
    // The memo's own items, then its owner's: each item's command is its place in the list, from 1.
    std::vector<TAction> items = {
        {L"&Copy", {'C', FCONTROL}, [this] { CopySelection(); }, [this] { return FAnchor != FCaret; }},
        {L"Select &All", {'A', FCONTROL}, [this] { SelectAll(); }, {}},
    };
    const TMenuHandle menu(CreatePopupMenu());
    for (const TAction& item : items)
        AppendMenuW(menu.Get(), MF_STRING | (item.Enabled && !item.Enabled() ? MF_GRAYED : 0),
                    static_cast<UINT_PTR>(&item - items.data() + 1), MenuText(item).c_str());
    bool separated = false;
    for (const TAction& action : FMenuActions) {
        if (!action.Caption)
            continue;
        if (!std::exchange(separated, true))
            AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
        items.push_back(action);
        AppendMenuW(menu.Get(), MF_STRING | (action.Enabled && !action.Enabled() ? MF_GRAYED : 0), items.size(),
                    MenuText(action).c_str());
    }
    const auto chosen = static_cast<size_t>(
        TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, Handle(), nullptr));
    if (chosen >= 1 && chosen <= items.size() && items[chosen - 1].Execute)
        items[chosen - 1].Execute();
}

void TMemo::SaveTo(const std::wstring& path)
{
    FLog.Save(path, [window = Handle()] { PostMessageW(window, SaveEndedMessage, 0, 0); });
}

void TMemo::SaveEnded()
{
    // Raised here, on the window's thread, a failure is reported as any other.
    FLog.SaveEnded();
}

LRESULT TMemo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Whatever a message does to the selection, automation clients hear of it.
    const TMemoAccessibility::TSelectionWatch selectionWatch(FAccessibility);
    if (message == ViewCallMessage())
        return RunViewCall(lParam);
    switch (message) {
    case SaveEndedMessage:
        SaveEnded();
        return 0;
    case WM_GETOBJECT:
        return FAccessibility.ObjectFor(wParam, lParam);
    case WM_DESTROY:
        FAccessibility.Disconnect();
        return 0;
    case WM_SETFONT:
        FFont = reinterpret_cast<HFONT>(wParam);
        FontChanged(LOWORD(lParam) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    // Painting reads the system colours, so new ones need only a repaint.
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_RENDERFORMAT:
        if (FClipboardOffer && wParam == CF_UNICODETEXT)
            FClipboardOffer->Render();
        return 0;
    case WM_RENDERALLFORMATS:
        if (FClipboardOffer)
            FClipboardOffer->RenderAll(Handle());
        return 0;
    case WM_DESTROYCLIPBOARD:
        // Emptied, the clipboard no longer offers the copy; one that is on its way stays.
        FClipboardOffer.reset();
        return 0;
    case WM_TIMER:
        if (wParam == RedrawTimer)
            RedrawNow(true);
        else if (wParam == ScrollBarTimer)
            FScrollBars.DrawPending(Handle());
        else if (wParam == CopyTimer)
            CopyNextPiece();
        return 0;
    case WM_SIZE:
        ScrollTo(FFollowingOutput ? LineCount() : FTopLine, FLeft);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(Handle(), bar, &info);
        const int line = bar == SB_VERT ? 1 : FAverageCharWidth * 4;
        int position = info.nPos;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: position -= line; break;
        case SB_LINEDOWN: position += line; break;
        case SB_PAGEUP: position -= static_cast<int>(info.nPage); break;
        case SB_PAGEDOWN: position += static_cast<int>(info.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = info.nMax; break;
        default: break;
        }
        if (bar == SB_VERT)
            ScrollTo(position, FLeft);
        else
            ScrollTo(FTopLine, position);
        return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        Wheel(GET_WHEEL_DELTA_WPARAM(wParam), message == WM_MOUSEHWHEEL);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(Handle());
        SetCapture(Handle());
        FSelecting = true;
        MoveCaret(HitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        SelectWordAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        if (FSelecting)
            MoveCaret(HitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
        return 0;
    case WM_LBUTTONUP:
        FSelecting = false;
        ReleaseCapture();
        return 0;
    // A drag that loses the mouse (a menu, a message box, Alt+Tab) ends there, as in an edit box.
    case WM_CAPTURECHANGED:
        FSelecting = false;
        return 0;
    case WM_CONTEXTMENU:
        ShowContextMenu(lParam);
        return 0;
    case WM_KEYDOWN:
        KeyDown(wParam);
        return 0;
    case WM_GETDLGCODE: {
        // Enter in the log is the log's, where it does nothing: a stray one must not start a run,
        // which empties the log.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        const bool enter = key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN;
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
    }
    case WM_SETFOCUS:
        CreateCaret(Handle(), nullptr, FCaretWidth, FLineHeight);
        UpdateCaret();
        ShowCaret(Handle());
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FLog.Text().Length());
    case WM_GETTEXT: {
        if (wParam == 0)
            return 0;
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        const size_t count = FLog.Text().Copy(buffer, static_cast<size_t>(wParam) - 1);
        buffer[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    case WM_SETTEXT:
        Clear();
        if (lParam)
            Append(reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
    case EM_SETLIMITTEXT:
        FLog.SetLimit(wParam ? static_cast<size_t>(wParam) : TLogText::DefaultLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(std::min<size_t>(FLog.Limit(), static_cast<size_t>(-1) >> 1));
    case EM_GETLINECOUNT:
        return LineCount();
    case EM_GETMARGINS:
        return MAKELRESULT(FMargin, FMargin);
    default:
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}
