#include "vcl_Controls.h"

#include "vcl_Dialogs.h"

#include "u_Exception.h"
#include "u_SystemText.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace {

// A drop-down's window takes the room for its list below the box as well: a few items at 96 DPI.
constexpr int DropDownListHeight = 120;
// The tab control's own room around a caption, at 96 DPI.
constexpr int TabPaddingX = 6;
constexpr int TabPaddingY = 3;

SIZE ClientSizeOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

HWND CreateChildWindow(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, const RECT& r,
                       HWND parent, int id, HFONT font, void* creationParameter = nullptr)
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

RECT ScaledBounds(const TControlDescription& d, UINT dpi)
{
    const TBounds& b = d.Bounds;
    return {ScaleToDpi(b.Left, dpi), ScaleToDpi(b.Top, dpi), ScaleToDpi(b.Left + b.Width, dpi),
            ScaleToDpi(b.Top + b.Height, dpi)};
}

// A WM_CTLCOLOR* answer: the text's colour and its background's, both system colours, so that the
// text shows in every colour scheme; the brush is the system's own, which follows the scheme.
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

const wchar_t* ContainerWindowClass()
{
    return BoundWindowClass<TContainer>(L"TContainer", [](WNDCLASSEXW& windowClass) {
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    });
}

} // namespace

// ---- TControl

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

// ---- TContainer

void TContainer::CreateContainerHandle(const TCreateContext& context, const wchar_t* windowText)
{
    CreateHandle(context, ContainerWindowClass(), windowText, 0, WS_EX_CONTROLPARENT, this);
}

LRESULT TContainer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        return SendMessageW(GetAncestor(Handle(), GA_ROOT), message, wParam, lParam);
    default:
        return TControl::HandleMessage(message, wParam, lParam);
    }
}

// ---- TLabel, TButton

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

TButton::TButton(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context)
{
    CreateHandle(context, L"BUTTON", description.Text,
                 ((description.Options & coDefault) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | TabStop(description));
    // BS_NOTIFY would tell of the focus too, but it makes a double click one click.
    SetWindowSubclass(Handle(), ButtonProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

TButton::~TButton()
{
    RemoveWindowSubclass(Handle(), ButtonProc, 0);
}

LRESULT CALLBACK TButton::ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR self)
{
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    auto& button = *reinterpret_cast<TButton*>(self);
    if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && button.OnFocusMoved)
        ReportingExceptions([&] {
            button.OnFocusMoved(message == WM_SETFOCUS ? window : reinterpret_cast<HWND>(wParam));
            return LRESULT{0};
        });
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, ButtonProc, 0);
    return result;
}

void TButton::Command(HWND, WORD code)
{
    if (code == BN_CLICKED && OnClick)
        OnClick(*this);
}

void TButton::SetDefault(bool isDefault)
{
    const auto style = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
    const DWORD wanted = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((style & BS_TYPEMASK) != wanted)
        SendMessageW(Handle(), BM_SETSTYLE, wanted, TRUE);
}

// ---- TComboBox

TComboBox::TComboBox(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context)
{
    CreateHandle(context, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | TabStop(description));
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
    const int height = bounds.bottom - bounds.top;
    MoveWindow(Handle(), bounds.left, bounds.top, bounds.right - bounds.left, height + Scale(DropDownListHeight),
               TRUE);
    // The system makes the box as tall as its font needs, in a frame that depends on the theme; the
    // box gets its row's height, as the edit boxes beside it do. The field's height and the box's
    // need not move in step (nor read back as set, under Wine): the field is corrected until it fits.
    auto field = SendMessageW(Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT box{};
        GetWindowRect(Handle(), &box);
        const int missing = height - static_cast<int>(box.bottom - box.top);
        if (missing == 0)
            break;
        field += missing;
        SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

// ---- TPageControl, TTabSheet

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

// ---- TBrowseEdit and its two kinds

TBrowseEdit::TBrowseEdit(const TControlDescription& description, const TCreateContext& context)
    : TContainer(description, context), FBaseFolder(context.BaseFolder),
      FFocusButtonFace((description.Options & coFocusButtonFace) != 0)
{
}

void TBrowseEdit::CreateHandles(const TControlDescription& description, const TCreateContext& context,
                                DWORD completion)
{
    CreateContainerHandle(context, L"");
    // Both carry the control's identifier, by which the form finds the control they report for.
    const RECT none{};
    FEdit.Reset(CreateChildWindow(L"EDIT", L"", ES_AUTOHSCROLL | TabStop(description), WS_EX_CLIENTEDGE, none,
                                  Handle(), context.Id, context.Font));
    FButton.Reset(CreateChildWindow(L"BUTTON", L"...", BS_PUSHBUTTON, 0, none, Handle(), context.Id, context.Font));
    if (!FEdit.IsOpen() || !FButton.IsOpen())
        throw Exception(L"Cannot create the path field's window: " + SystemErrorText(GetLastError()));
    SHAutoComplete(FEdit.Get(), completion | SHACF_AUTOSUGGEST_FORCE_ON | SHACF_AUTOAPPEND_FORCE_OFF);
    SetWindowSubclass(FEdit.Get(), EditProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // "..." says nothing when read out.
    FButtonName.Set(FButton.Get(), L"Browse");
    Realign();
}

// F4 and Alt+Down open the browse dialog from the keyboard, as they open a combo box's list.
LRESULT CALLBACK TBrowseEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self)
{
    if ((message == WM_KEYDOWN && wParam == VK_F4) || (message == WM_SYSKEYDOWN && wParam == VK_DOWN)) {
        ReportingExceptions([self] {
            reinterpret_cast<TBrowseEdit*>(self)->BrowseIntoField();
            return LRESULT{0};
        });
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, EditProc, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

void TBrowseEdit::BrowseIntoField()
{
    if (const std::wstring path = Browse(); !path.empty())
        SetText(path);
    SetFocus(FEdit.Get());
}

bool TBrowseEdit::OwnsWindow(HWND window) const
{
    return window == Handle() || window == FEdit.Get() || window == FButton.Get();
}

void TBrowseEdit::Command(HWND from, WORD code)
{
    if (from == FButton.Get() && code == BN_CLICKED) {
        BrowseIntoField();
    } else if (from == FEdit.Get() && FFocusButtonFace && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        InvalidateRect(FEdit.Get(), nullptr, TRUE);
    }
}

HBRUSH TBrowseEdit::ControlColor(HWND from, HDC dc)
{
    if (from != FEdit.Get())
        return nullptr;
    if (FFocusButtonFace && GetFocus() == FEdit.Get())
        return SystemColors(dc, COLOR_BTNTEXT, COLOR_BTNFACE);
    return SystemColors(dc, COLOR_WINDOWTEXT, COLOR_WINDOW);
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
    : TBrowseEdit(description, context), FSaveDialog((description.Options & coSaveDialog) != 0)
{
    CreateHandles(description, context, SHACF_FILESYSTEM);
}

std::wstring TAdvFileNameEdit::Browse()
{
    // Relative paths in a field count from the form's base folder, as they do for a Run.
    return BrowseForFile(GetAncestor(Handle(), GA_ROOT), FSaveDialog,
                         FileDialogStart(BaseFolder(), Text()));
}

TAdvDirectoryEdit::TAdvDirectoryEdit(const TControlDescription& description, const TCreateContext& context)
    : TBrowseEdit(description, context), FBrowseDialogText(description.Text)
{
    CreateHandles(description, context, SHACF_FILESYS_DIRS);
}

std::wstring TAdvDirectoryEdit::Browse()
{
    return BrowseForFolder(GetAncestor(Handle(), GA_ROOT), FBrowseDialogText,
                           FolderDialogStart(BaseFolder(), Text()));
}
