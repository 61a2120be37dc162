#include "vcl_Control.h"

namespace {

SIZE ClientSizeOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

RECT ScaledBounds(const TControlDescription& d, UINT dpi)
{
    const TBounds& b = d.Bounds;
    return {ScaleToDpi(b.Left, dpi), ScaleToDpi(b.Top, dpi), ScaleToDpi(b.Left + b.Width, dpi),
            ScaleToDpi(b.Top + b.Height, dpi)};
}

} // namespace

HWND CreateChildWindow(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& r,
                       HWND parent, int id, HFONT font, void* creationParameter)
{
    // As in the VCL, every control clips its siblings: where they overlap, the one above is drawn.
    const HWND window = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                        r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                        creationParameter);
    if (window)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

HBRUSH SystemColors(HDC dc, int text, int background)
{
    SetTextColor(dc, GetSysColor(text));
    SetBkColor(dc, GetSysColor(background));
    return GetSysColorBrush(background);
}

DWORD TabStop(const TControlDescription& d)
{
    return d.TabOrder >= 0 ? WS_TABSTOP : 0;
}

TControl::TControl(const TControlDescription& description, const TCreateContext& context)
    : FName(description.Name), FRow(description), FDpi(context.Dpi), FCreatedDpi(context.Dpi),
      FParentAtCreation(ClientSizeOf(context.Parent))
{
}

void TControl::CreateHandle(const TCreateContext& context, const wchar_t* windowClass, const wchar_t* windowText,
                            DWORD style, DWORD exStyle, void* boundOwner)
{
    TakeHandle(CreateChildWindow(windowClass, windowText, style, exStyle, ScaledBounds(FRow, FDpi), context.Parent,
                                 context.Id, context.Font, boundOwner),
               L"the control window");
}

std::wstring TControl::Text() const
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(InputHandle())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(InputHandle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TControl::SetText(const std::wstring& text)
{
    SetWindowTextW(InputHandle(), text.c_str());
}

bool TControl::Enabled() const
{
    return IsWindowEnabled(Handle()) != FALSE;
}

void TControl::SetEnabled(bool enabled)
{
    // Disabled with the focus, the control would leave it nowhere: it goes on to the next control first.
    if (const HWND focus = GetFocus(); !enabled && focus && (focus == Handle() || IsChild(Handle(), focus)))
        SendMessageW(GetAncestor(Handle(), GA_ROOT), WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(Handle(), enabled);
}

void TControl::Realign()
{
    // The control keeps its distance to each side of its parent that it is anchored to.
    const SIZE parent = ClientSizeOf(GetParent(Handle()));
    const int dx = parent.cx - MulDiv(FParentAtCreation.cx, static_cast<int>(FDpi), static_cast<int>(FCreatedDpi));
    const int dy = parent.cy - MulDiv(FParentAtCreation.cy, static_cast<int>(FDpi), static_cast<int>(FCreatedDpi));
    RECT bounds = ScaledBounds(FRow, FDpi);
    if (FRow.Anchors & akRight) {
        bounds.right += dx;
        if (!(FRow.Anchors & akLeft))
            bounds.left += dx;
    }
    if (FRow.Anchors & akBottom) {
        bounds.bottom += dy;
        if (!(FRow.Anchors & akTop))
            bounds.top += dy;
    }
    Place(bounds);
}

void TControl::ChangeDpi(UINT dpi, HFONT font)
{
    FDpi = dpi;
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void TControl::Place(const RECT& bounds)
{
    MoveWindow(Handle(), bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}
