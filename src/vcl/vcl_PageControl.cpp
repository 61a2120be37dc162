#include "vcl_PageControl.h"

#include <commctrl.h>

namespace {

// The tab control's own room around a caption, at 96 DPI.
constexpr int TabPaddingX = 6;
constexpr int TabPaddingY = 3;

} // namespace

TPageControl::TPageControl(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context)
{
    CreateHandle(context, WC_TABCONTROLW, L"", WS_CLIPCHILDREN | TabStop(description),
                 WS_EX_CONTROLPARENT);
    SetTabPadding(context.Dpi);
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(context.Font), FALSE);
}

void TPageControl::SetTabPadding(UINT dpi)
{
    // The room around a tab's caption, at the window's DPI; the tabs are measured anew with the next font.
    SendMessageW(Handle(), TCM_SETPADDING, 0, MAKELPARAM(ScaleToDpi(TabPaddingX, dpi), ScaleToDpi(TabPaddingY, dpi)));
}

void TPageControl::ChangeDpi(UINT dpi, HFONT font)
{
    SetTabPadding(dpi);
    TControl::ChangeDpi(dpi, font);
}

void TPageControl::AddPage(TTabSheet& page)
{
    std::wstring caption = page.Text();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    const auto index = static_cast<WPARAM>(FPages.size());
    SendMessageW(Handle(), TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    FPages.push_back(&page);
    page.SetBounds(PageBounds());
    SetActivePageIndex(ActivePageIndex() < 0 ? 0 : ActivePageIndex());
}

int TPageControl::ActivePageIndex() const
{
    return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
}

void TPageControl::SetActivePageIndex(int index)
{
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    for (size_t i = 0; i < FPages.size(); ++i)
        ShowWindow(FPages[i]->Handle(), static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

void TPageControl::SelectNextPage(bool forward)
{
    const int count = static_cast<int>(FPages.size());
    if (count == 0)
        return;
    const HWND focus = GetFocus();
    SetActivePageIndex((ActivePageIndex() + (forward ? 1 : count - 1)) % count);
    // Focus left on the page that was hidden goes to the tabs, as a click on them would put it.
    if (focus && !IsWindowVisible(focus))
        SetFocus(Handle());
}

LRESULT TPageControl::Notify(const NMHDR& header)
{
    if (header.code == TCN_SELCHANGE)
        SetActivePageIndex(ActivePageIndex());
    return 0;
}

void TPageControl::Realign()
{
    TControl::Realign();
    for (TTabSheet* page : FPages)
        page->SetBounds(PageBounds());
}

RECT TPageControl::PageBounds() const
{
    RECT bounds{};
    GetClientRect(Handle(), &bounds);
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&bounds));
    return bounds;
}

TTabSheet::TTabSheet(const TControlDescription& description, const TCreateContext& context, TPageControl& owner)
    : TContainer(description, context)
{
    CreateContainerHandle(context, description.Text);
    owner.AddPage(*this);
}
