#include "vcl_Label.h"

#include "vcl_Handles.h"

TLabel::TLabel(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context)
{
    CreateHandle(context, L"STATIC", description.Text, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
    Realign();
}

void TLabel::Place(const RECT& bounds)
{
    const std::wstring text = Text();
    const TWindowDc dc = WindowDc(Handle());
    const TSelectedObject font =
        SelectInto(dc.Get().Dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    RECT extent{};
    DrawTextW(dc.Get().Dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    TControl::Place({bounds.left, bounds.top, bounds.left + extent.right, bounds.top + extent.bottom});
}

HBRUSH TLabel::ControlColor(HWND, HDC dc)
{
    SetBkMode(dc, TRANSPARENT);
    return SystemColors(dc, COLOR_BTNTEXT, COLOR_BTNFACE);
}
