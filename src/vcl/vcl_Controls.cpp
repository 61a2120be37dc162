#include "vcl_Controls.h"

#include "vcl_Dialogs.h"

#include "u_Exception.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace {

RECT ClientRectOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

HWND CreateChildWindow(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& r,
                       HWND parent, int id, HFONT font)
{
    const HWND window = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                        nullptr);
    if (!window)
        throw Exception(L"Cannot create the control window");
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

RECT ScaledBounds(const TControlDescription& d, UINT dpi)
{
    const auto scale = [dpi](int pixels) { return MulDiv(pixels, static_cast<int>(dpi), 96); };
    return {scale(d.Left), scale(d.Top), scale(d.Left + d.Width), scale(d.Top + d.Height)};
}

DWORD TabStop(const TControlDescription& d)
{
    return d.TabOrder >= 0 ? WS_TABSTOP : 0;
}

// Pages and browse edits pass what their children report on to the form.
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

const wchar_t* ContainerWindowClass()
{
    static const wchar_t name[] = L"PellwickContainer";
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ContainerProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = name;
        return RegisterClassExW(&windowClass);
    }();
    return registered ? name : nullptr;
}

// ---- TControl

TControl::TControl(const TControlDescription& description, const TCreateContext& context,
                   const wchar_t* windowClass, const wchar_t* windowText, DWORD style, DWORD exStyle)
    : FName(description.Name), FRow(description), FDpi(context.Dpi), FCreatedDpi(context.Dpi)
{
    const RECT parent = ClientRectOf(context.Parent);
    FParentAtCreation = {parent.right, parent.bottom};
    FWindow.Reset(CreateChildWindow(windowClass, windowText, style, exStyle, ScaledBounds(description, FDpi),
                                    context.Parent, context.Id, context.Font));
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
    EnableWindow(Handle(), enabled);
}

void TControl::Realign()
{
    // The control keeps its distance to each side of its parent that it is anchored to.
    const RECT parent = ClientRectOf(GetParent(Handle()));
    const int dx = parent.right - MulDiv(FParentAtCreation.cx, static_cast<int>(FDpi), static_cast<int>(FCreatedDpi));
    const int dy = parent.bottom - MulDiv(FParentAtCreation.cy, static_cast<int>(FDpi), static_cast<int>(FCreatedDpi));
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

// ---- TLabel, TButton

TLabel::TLabel(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context, L"STATIC", description.Text, SS_LEFT | SS_NOPREFIX)
{
}

HBRUSH TLabel::ControlColor(HWND, HDC dc)
{
    SetBkMode(dc, TRANSPARENT);
    return GetSysColorBrush(COLOR_BTNFACE);
}

TButton::TButton(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context, L"BUTTON", description.Text, BS_PUSHBUTTON | TabStop(description))
{
}

void TButton::Command(HWND, WORD code)
{
    if (code == BN_CLICKED && OnClick)
        OnClick(*this);
}

// ---- TComboBox

TComboBox::TComboBox(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context, L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | TabStop(description))
{
    std::wstring_view items = description.Text;
    while (!items.empty()) {
        const size_t end = items.find(L'\n');
        const std::wstring item(items.substr(0, end));
        SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        items.remove_prefix(end == std::wstring_view::npos ? items.size() : end + 1);
    }
    Realign();
}

int TComboBox::ItemIndex() const
{
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index)
{
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TComboBox::Place(const RECT& bounds)
{
    // A drop-down's window height includes its list.
    MoveWindow(Handle(), bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top + Scale(120), TRUE);
}

// ---- TPageControl, TTabSheet

TPageControl::TPageControl(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TabStop(description),
               WS_EX_CONTROLPARENT)
{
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
    RECT bounds = ClientRectOf(Handle());
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&bounds));
    return bounds;
}

TTabSheet::TTabSheet(const TControlDescription& description, const TCreateContext& context, TPageControl& owner)
    : TControl(description, context, ContainerWindowClass(), description.Text, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT)
{
    owner.AddPage(*this);
}

// ---- TBrowseEdit and its two kinds

TBrowseEdit::TBrowseEdit(const TControlDescription& description, const TCreateContext& context, DWORD completion)
    : TControl(description, context, ContainerWindowClass(), L"", 0, WS_EX_CONTROLPARENT),
      FFocusButtonFace((description.Options & coFocusButtonFace) != 0)
{
    const RECT none{};
    FEdit.Reset(CreateChildWindow(L"EDIT", L"", ES_AUTOHSCROLL | TabStop(description), WS_EX_CLIENTEDGE, none,
                                  Handle(), context.Id, context.Font));
    FButton.Reset(CreateChildWindow(L"BUTTON", L"...", BS_PUSHBUTTON, 0, none, Handle(), 0, context.Font));
    SHAutoComplete(FEdit.Get(), completion | SHACF_AUTOSUGGEST_FORCE_ON | SHACF_AUTOAPPEND_FORCE_OFF);
    // "..." says nothing when read out.
    FButtonName.Set(FButton.Get(), L"Browse");
    Realign();
}

bool TBrowseEdit::OwnsWindow(HWND window) const
{
    return window == Handle() || window == FEdit.Get() || window == FButton.Get();
}

void TBrowseEdit::Command(HWND from, WORD code)
{
    if (from == FButton.Get() && code == BN_CLICKED) {
        if (const std::wstring path = Browse(); !path.empty())
            SetText(path);
        SetFocus(FEdit.Get());
    } else if (from == FEdit.Get() && FFocusButtonFace && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        InvalidateRect(FEdit.Get(), nullptr, TRUE);
    }
}

HBRUSH TBrowseEdit::ControlColor(HWND from, HDC dc)
{
    if (from != FEdit.Get() || !FFocusButtonFace || GetFocus() != FEdit.Get())
        return nullptr;
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void TBrowseEdit::Place(const RECT& bounds)
{
    TControl::Place(bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    const int buttonWidth = Scale(18);
    MoveWindow(FEdit.Get(), 0, 0, width - buttonWidth, height, TRUE);
    MoveWindow(FButton.Get(), width - buttonWidth, 0, buttonWidth, height, TRUE);
}

void TBrowseEdit::ChangeDpi(UINT dpi, HFONT font)
{
    TControl::ChangeDpi(dpi, font);
    SendMessageW(FEdit.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(FButton.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

TAdvFileNameEdit::TAdvFileNameEdit(const TControlDescription& description, const TCreateContext& context)
    : TBrowseEdit(description, context, SHACF_FILESYSTEM), FSaveDialog((description.Options & coSaveDialog) != 0)
{
}

std::wstring TAdvFileNameEdit::Browse()
{
    return BrowseForFile(GetAncestor(Handle(), GA_ROOT), FSaveDialog);
}

TAdvDirectoryEdit::TAdvDirectoryEdit(const TControlDescription& description, const TCreateContext& context)
    : TBrowseEdit(description, context, SHACF_FILESYS_DIRS), FBrowseDialogText(description.Text)
{
}

std::wstring TAdvDirectoryEdit::Browse()
{
    return BrowseForFolder(GetAncestor(Handle(), GA_ROOT), FBrowseDialogText);
}
