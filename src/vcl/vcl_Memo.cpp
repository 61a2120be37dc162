#include "vcl_Memo.h"

#include "vcl_Application.h"

#include "u_Exception.h"

#include <algorithm>
#include <limits>
#include <windowsx.h>

namespace {

const wchar_t MemoWindowClass[] = L"PellwickMemo";

enum TMenuCommand : UINT_PTR { cmCopy = 1, cmSelectAll = 2 };

constexpr UINT_PTR RedrawTimer = 1;
constexpr UINT RedrawDelayMs = 50;

const wchar_t* RegisteredMemoClass(WNDPROC procedure)
{
    static const ATOM registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        windowClass.hbrBackground = nullptr;
        windowClass.lpszClassName = MemoWindowClass;
        return RegisterClassExW(&windowClass);
    }();
    if (!registered)
        throw Exception(L"Cannot register the memo's window class");
    return MemoWindowClass;
}

bool KeyIsDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

TMemo::TMemo(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context, RegisteredMemoClass(WindowProc), L"",
               WS_VSCROLL | WS_HSCROLL | (description.TabOrder >= 0 ? WS_TABSTOP : 0), WS_EX_CLIENTEDGE)
{
    MeasureFont(context.Font);
    SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    UpdateScrollBars();
}

TMemo::~TMemo()
{
    // The window goes while the members that its last messages use are still there.
    FWindow.Reset();
}

void TMemo::MeasureFont(HFONT font)
{
    const HDC dc = GetDC(Handle());
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    FLineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
    FAverageCharWidth = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    FMargin = Scale(2);
}

void TMemo::ChangeDpi(UINT dpi, HFONT font)
{
    TControl::ChangeDpi(dpi, font);
    MeasureFont(font);
    RedrawNow();
}

void TMemo::Clear()
{
    FText.clear();
    FLineStarts.assign(1, 0);
    FLength = 0;
    FLongestLine = 0;
    FAnchor = FCaret = {};
    FTopLine = FLeft = 0;
    RedrawNow();
    FAccessibility.TextChanged();
    FAccessibility.SelectionChanged();
}

void TMemo::Append(const std::wstring& text)
{
    size_t added = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        added += text[i] == L'\r' || text[i] == L'\n' ? 2 : 1;
    }
    if (added > FLimit - std::min(FLimit, FLength))
        throw Exception(L"Text exceeds memo capacity");

    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            FLineStarts.push_back(FText.size());
            continue;
        }
        const size_t end = text.find_first_of(L"\r\n", i);
        const size_t count = (end == std::wstring::npos ? text.size() : end) - i;
        FText.append(text, i, count);
        FLongestLine = std::max(FLongestLine, FText.size() - FLineStarts.back());
        i += count - 1;
    }
    FLength += added;

    FTopLine = std::max(0, LineCount() - VisibleLines());
    ScheduleRedraw();
    FAccessibility.TextChanged();
}

void TMemo::ScheduleRedraw()
{
    // Text can come far more often than the screen needs it: the view catches up a few times a second.
    if (!FRedrawScheduled)
        FRedrawScheduled = SetTimer(Handle(), RedrawTimer, RedrawDelayMs, nullptr) != 0;
}

void TMemo::RedrawNow()
{
    if (FRedrawScheduled) {
        KillTimer(Handle(), RedrawTimer);
        FRedrawScheduled = false;
    }
    UpdateScrollBars();
    InvalidateRect(Handle(), nullptr, FALSE);
}

std::wstring_view TMemo::Line(size_t index) const
{
    const size_t end = index + 1 < FLineStarts.size() ? FLineStarts[index + 1] : FText.size();
    return std::wstring_view(FText).substr(FLineStarts[index], end - FLineStarts[index]);
}

std::wstring TMemo::AllText() const
{
    std::wstring text;
    text.reserve(FLength);
    for (size_t i = 0; i < FLineStarts.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        text += Line(i);
    }
    return text;
}

std::wstring TMemo::SelectedText() const
{
    const TPosition from = std::min(FAnchor, FCaret);
    const TPosition to = std::max(FAnchor, FCaret);
    if (from.Line == to.Line)
        return std::wstring(Line(from.Line).substr(from.Column, to.Column - from.Column));
    std::wstring text(Line(from.Line).substr(from.Column));
    for (size_t line = from.Line + 1; line < to.Line; ++line)
        (text += L"\r\n") += Line(line);
    (text += L"\r\n") += Line(to.Line).substr(0, to.Column);
    return text;
}

void TMemo::SelectAll()
{
    FAnchor = {};
    FCaret = {FLineStarts.size() - 1, FText.size() - FLineStarts.back()};
    RedrawNow();
}

void TMemo::Select(TPosition anchor, TPosition caret)
{
    const auto inText = [this](TPosition position) {
        const size_t line = std::min(position.Line, FLineStarts.size() - 1);
        return TPosition{line, std::min(position.Column, Line(line).size())};
    };
    FAnchor = inText(anchor);
    FCaret = inText(caret);
    RedrawNow();
    FAccessibility.SelectionChanged();
}

POINT TMemo::PointOf(TPosition position) const
{
    const std::wstring_view text = Line(position.Line).substr(0, position.Column);
    const HDC dc = GetDC(Handle());
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    return {FMargin - FLeft + size.cx, (static_cast<int>(position.Line) - FTopLine) * FLineHeight};
}

void TMemo::ShowLine(size_t line, bool atTop)
{
    const int row = static_cast<int>(std::min(line, FLineStarts.size() - 1));
    ScrollTo(atTop ? row : row - VisibleLines() + 1, FLeft);
}

void TMemo::CopySelection() const
{
    const std::wstring text = SelectedText();
    if (text.empty() || !OpenClipboard(Handle()))
        return;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

int TMemo::VisibleLines() const
{
    RECT client{};
    GetClientRect(Handle(), &client);
    return std::max(1, static_cast<int>(client.bottom) / FLineHeight);
}

void TMemo::UpdateScrollBars()
{
    RECT client{};
    GetClientRect(Handle(), &client);
    SCROLLINFO vertical{sizeof(vertical), SIF_ALL | SIF_DISABLENOSCROLL, 0, LineCount() - 1,
                        static_cast<UINT>(VisibleLines()), FTopLine, 0};
    SetScrollInfo(Handle(), SB_VERT, &vertical, TRUE);
    const int width = static_cast<int>(FLongestLine) * FAverageCharWidth * 5 / 4 + 2 * FMargin;
    SCROLLINFO horizontal{sizeof(horizontal), SIF_ALL | SIF_DISABLENOSCROLL, 0, width,
                          static_cast<UINT>(std::max(1, static_cast<int>(client.right))), FLeft, 0};
    SetScrollInfo(Handle(), SB_HORZ, &horizontal, TRUE);
}

void TMemo::ScrollTo(int topLine, int left)
{
    RECT client{};
    GetClientRect(Handle(), &client);
    const int maxWidth = static_cast<int>(FLongestLine) * FAverageCharWidth * 5 / 4 + 2 * FMargin;
    FTopLine = std::clamp(topLine, 0, std::max(0, LineCount() - VisibleLines()));
    FLeft = std::clamp(left, 0, std::max(0, maxWidth - static_cast<int>(client.right)));
    RedrawNow();
}

TMemo::TPosition TMemo::HitTest(POINT point) const
{
    const int row = FTopLine + static_cast<int>(point.y) / FLineHeight - (point.y < 0 ? 1 : 0);
    const size_t line = static_cast<size_t>(std::clamp(row, 0, LineCount() - 1));
    const std::wstring_view text = Line(line);
    const int x = static_cast<int>(point.x) + FLeft - FMargin;
    if (x <= 0 || text.empty())
        return {line, 0};
    const HDC dc = GetDC(Handle());
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), x, &fit, nullptr, &size);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    return {line, static_cast<size_t>(fit)};
}

void TMemo::PaintLine(HDC dc, size_t line, int y, const RECT& client) const
{
    const std::wstring_view text = Line(line);
    const RECT row{client.left, y, client.right, y + FLineHeight};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    ExtTextOutW(dc, FMargin - FLeft, y, ETO_OPAQUE | ETO_CLIPPED, &row, text.data(), static_cast<UINT>(text.size()),
                nullptr);

    const TPosition from = std::min(FAnchor, FCaret);
    const TPosition to = std::max(FAnchor, FCaret);
    if (from == to || line < from.Line || line > to.Line)
        return;
    const size_t first = line == from.Line ? from.Column : 0;
    const size_t last = line == to.Line ? to.Column : text.size();
    SIZE before{};
    SIZE selected{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(first), &before);
    GetTextExtentPoint32W(dc, text.data() + first, static_cast<int>(last - first), &selected);
    // A selected line break shows as a little room after the line's text.
    const int breakWidth = line < to.Line ? FAverageCharWidth : 0;
    const int left = FMargin - FLeft + before.cx;
    const RECT band{left, y, left + selected.cx + breakWidth, y + FLineHeight};
    const bool focused = GetFocus() == Handle();
    SetTextColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    ExtTextOutW(dc, left, y, ETO_OPAQUE | ETO_CLIPPED, &band, text.data() + first, static_cast<UINT>(last - first),
                nullptr);
}

void TMemo::Paint()
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Handle(), &paint);
    RECT client{};
    GetClientRect(Handle(), &client);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    const int first = FTopLine + static_cast<int>(paint.rcPaint.top) / FLineHeight;
    const int last = std::min(LineCount() - 1, FTopLine + static_cast<int>(paint.rcPaint.bottom) / FLineHeight);
    int y = (first - FTopLine) * FLineHeight;
    for (int line = first; line <= last; ++line, y += FLineHeight)
        PaintLine(dc, static_cast<size_t>(line), y, client);
    if (y < paint.rcPaint.bottom) {
        const RECT rest{client.left, y, client.right, paint.rcPaint.bottom};
        FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
    }
    SelectObject(dc, previous);
    EndPaint(Handle(), &paint);
}

void TMemo::KeyDown(WPARAM key)
{
    const bool control = KeyIsDown(VK_CONTROL);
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
    case VK_UP:
        ScrollTo(FTopLine - 1, FLeft);
        break;
    case VK_DOWN:
        ScrollTo(FTopLine + 1, FLeft);
        break;
    case VK_PRIOR:
        ScrollTo(FTopLine - VisibleLines(), FLeft);
        break;
    case VK_NEXT:
        ScrollTo(FTopLine + VisibleLines(), FLeft);
        break;
    case VK_LEFT:
        ScrollTo(FTopLine, FLeft - FAverageCharWidth * 4);
        break;
    case VK_RIGHT:
        ScrollTo(FTopLine, FLeft + FAverageCharWidth * 4);
        break;
    case VK_HOME:
        ScrollTo(control ? 0 : FTopLine, 0);
        break;
    case VK_END:
        // Ctrl+End goes to the last line, End to the right edge of the longest line.
        ScrollTo(control ? LineCount() : FTopLine, control ? 0 : std::numeric_limits<int>::max() / 2);
        break;
    default:
        break;
    }
}

void TMemo::ShowContextMenu(LPARAM at)
{
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (point.x == -1 && point.y == -1) {
        point = {0, 0};
        ClientToScreen(Handle(), &point);
    }
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (FAnchor == FCaret ? MF_GRAYED : 0), cmCopy, L"&Copy\tCtrl+C");
    AppendMenuW(menu, MF_STRING, cmSelectAll, L"Select &All\tCtrl+A");
    const auto chosen = static_cast<UINT_PTR>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, Handle(), nullptr));
    DestroyMenu(menu);
    if (chosen == cmCopy)
        CopySelection();
    else if (chosen == cmSelectAll)
        SelectAll();
}

LRESULT TMemo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Whatever a message does to the selection, automation clients hear of it.
    const TMemoAccessibility::TSelectionWatch selectionWatch(FAccessibility);
    switch (message) {
    case WM_GETOBJECT:
        return FAccessibility.ObjectFor(wParam, lParam);
    case WM_DESTROY:
        FAccessibility.Disconnect();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (wParam == RedrawTimer)
            RedrawNow();
        return 0;
    case WM_SIZE:
        ScrollTo(FTopLine, FLeft);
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
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        ScrollTo(FTopLine - GET_WHEEL_DELTA_WPARAM(wParam) * static_cast<int>(lines) / WHEEL_DELTA, FLeft);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(Handle());
        SetCapture(Handle());
        FSelecting = true;
        FCaret = HitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (!KeyIsDown(VK_SHIFT))
            FAnchor = FCaret;
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (FSelecting) {
            const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT client{};
            GetClientRect(Handle(), &client);
            if (point.y < 0)
                ScrollTo(FTopLine - 1, FLeft);
            else if (point.y >= client.bottom)
                ScrollTo(FTopLine + 1, FLeft);
            FCaret = HitTest(point);
            InvalidateRect(Handle(), nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        FSelecting = false;
        ReleaseCapture();
        return 0;
    case WM_CONTEXTMENU:
        ShowContextMenu(lParam);
        return 0;
    case WM_KEYDOWN:
        KeyDown(wParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FLength);
    case WM_GETTEXT: {
        if (wParam == 0)
            return 0;
        const std::wstring text = AllText();
        const size_t count = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        std::copy_n(text.c_str(), count, buffer);
        buffer[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    case WM_SETTEXT:
        Clear();
        if (lParam)
            Append(reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
    case EM_SETLIMITTEXT:
        FLimit = wParam ? static_cast<size_t>(wParam) : static_cast<size_t>(-1);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(std::min<size_t>(FLimit, static_cast<size_t>(-1) >> 1));
    case EM_GETLINECOUNT:
        return LineCount();
    default:
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}

LRESULT CALLBACK TMemo::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Until its constructor has finished, the window is not yet the memo's.
    auto* memo = reinterpret_cast<TMemo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!memo || message == WM_NCDESTROY)
        return DefWindowProcW(window, message, wParam, lParam);
    return ReportingExceptions([&] { return memo->HandleMessage(message, wParam, lParam); });
}
