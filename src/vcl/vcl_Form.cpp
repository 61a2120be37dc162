#include "vcl_Form.h"

#include "vcl_BrowseEdit.h"
#include "vcl_ComboBox.h"
#include "vcl_Label.h"
#include "vcl_Memo.h"
#include "vcl_PageControl.h"
#include "vcl_TabOrder.h"
#include "u_TextCodec.h"

#include "u_Exception.h"
#include "u_SystemText.h"

#include <shellapi.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace {

const wchar_t* FormWindowClass()
{
    return BoundWindowClass<TForm>(L"TForm", [](WNDCLASSEXW& windowClass) {
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        if (!windowClass.hIcon)
            windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    });
}

BOOL CALLBACK ForwardMessage(HWND child, LPARAM message)
{
    SendMessageW(child, static_cast<UINT>(message), 0, 0);
    return TRUE;
}

const DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The commands of the shortcuts, apart from the controls' identifiers.
constexpr WORD FirstShortcutId = 0x8000;
// A form has a taskbar button of its own.
const DWORD FormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// The class that Find<T> wanted, read from the compiler's name of its instance: "... [with T = TMemo]"
// (GCC), "... [T = TMemo]" (clang), "... Find<class TMemo>(...) const" (MSVC); else that name whole.
std::wstring WantedClass(std::string_view finder)
{
    std::string_view wanted = finder;
    if (const size_t at = finder.find("T = "); at != std::string_view::npos) {
        wanted = finder.substr(at + 4);
        wanted = wanted.substr(0, wanted.find_first_of("];"));
    } else if (const size_t open = finder.find("Find<"); open != std::string_view::npos) {
        wanted = finder.substr(open + 5);
        wanted = wanted.substr(0, wanted.rfind(">("));
        for (const std::string_view key : {"class ", "struct "})
            if (wanted.starts_with(key))
                wanted.remove_prefix(key.size());
    }
    return FromUtf8(wanted);
}

} // namespace

std::wstring TForm::NoSuchControl(const wchar_t* name, const char* finder)
{
    return L"The form has no control \"" + std::wstring(name) + L"\" of the class " + WantedClass(finder);
}

TForm::TForm(const TFormDescription& description, std::wstring baseFolder, TControlOwner owner)
    : FBaseFolder(std::move(baseFolder)), FOwner(std::move(owner)), FDesignClientWidth(description.ClientWidth),
      FDesignClientHeight(description.ClientHeight), FFontName(description.FontName), FFontHeight(description.FontHeight)
{
    // Sizes are given at 96 DPI; the window takes them at the DPI of the monitor it opens on.
    FDpi = GetDpiForSystem();
    SIZE frame = DesignFrameSize();
    RECT desktop{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const HWND window = CreateWindowExW(FormExStyle, FormWindowClass(), description.Caption, FormStyle,
                                        desktop.left + (desktop.right - desktop.left - frame.cx) / 2,
                                        desktop.top + (desktop.bottom - desktop.top - frame.cy) / 2, frame.cx,
                                        frame.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    TakeHandle(window, L"the form's window");
    if (const UINT dpi = GetDpiForWindow(window); dpi != 0)
        FDpi = dpi;
    frame = DesignFrameSize();
    SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DragAcceptFiles(window, TRUE);
    MakeFont();
    CreateControls(description);
}

void TForm::MakeFont()
{
    FFont.Reset(CreateFontW(ScaleToDpi(FFontHeight, FDpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, FFontName.c_str()));
}

void TForm::ChangeDpi(UINT dpi, const RECT& suggested)
{
    FDpi = dpi;
    // The controls take the new font before the old one goes.
    const TGdiObject<HFONT> oldFont = std::move(FFont);
    MakeFont();
    for (const auto& control : FControls)
        control->ChangeDpi(dpi, FFont.Get());
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const auto& control : FControls)
        control->Realign();
    InvalidateRect(Handle(), nullptr, TRUE);
}

TForm::~TForm()
{
    // Each control's window goes with its object, children before their parents, and the form's
    // window while the form is whole. The form lets go of its controls first: a focused control that
    // goes moves the focus to the form, whose handlers must then find no control to walk.
    std::vector<std::unique_ptr<TControl>> going = std::move(FControls);
    FControls.clear();
    FTabStops.clear();
    FButtons.clear();
    FFocus = nullptr;
    while (!going.empty())
        going.pop_back();
    DestroyHandle();
}

void TForm::CreateControls(const TFormDescription& description)
{
    std::map<std::wstring, TControl*> byName;
    for (const TControlDescription& row : description.Controls) {
        TControl* parent = row.Parent ? byName.at(row.Parent) : nullptr;
        const TCreateContext context{parent ? parent->ContainerHandle() : Handle(),
                                     FirstControlId + static_cast<int>(FControls.size()), FDpi, FFont.Get(),
                                     FBaseFolder, FOwner};
        std::unique_ptr<TControl> control;
        switch (row.Kind) {
        case TControlKind::PageControl:
            control = std::make_unique<TPageControl>(row, context);
            break;
        case TControlKind::TabSheet:
            control = std::make_unique<TTabSheet>(row, context, dynamic_cast<TPageControl&>(*parent));
            break;
        case TControlKind::Label:
            control = std::make_unique<TLabel>(row, context);
            break;
        case TControlKind::FileNameEdit:
            control = std::make_unique<TAdvFileNameEdit>(row, context);
            break;
        case TControlKind::DirectoryEdit:
            control = std::make_unique<TAdvDirectoryEdit>(row, context);
            break;
        case TControlKind::ComboBox:
            control = std::make_unique<TComboBox>(row, context);
            break;
        case TControlKind::Memo:
            control = std::make_unique<TMemo>(row, context);
            break;
        case TControlKind::Button:
            control = std::make_unique<TButton>(row, context);
            break;
        }
        if (row.Kind == TControlKind::Button) {
            auto& button = dynamic_cast<TButton&>(*control);
            button.OnFocusMoved = [this](HWND focus) { FocusMoved(focus); };
            FButtons.push_back(&button);
            if ((row.Options & coDefault) != 0)
                FDefaultButton = control->Handle();
        }
        byName[row.Name] = control.get();
        FControls.push_back(std::move(control));
    }
    StackControls();
    for (const size_t row : TabStopsInOrder(description.Controls))
        FTabStops.push_back(FControls[row].get());
    NameFieldsByLabels(description);
}

void TForm::NameFieldsByLabels(const TFormDescription& description)
{
    // A label names the path field that follows it, as a dialog's static text names the next control;
    // the system can't see that itself, since the field's edit box is not the label's sibling.
    const auto parentOf = [](const TControlDescription& row) {
        return std::wstring_view(row.Parent ? row.Parent : L"");
    };
    for (size_t i = 0; i + 1 < FControls.size(); ++i) {
        const TControlDescription& row = description.Controls[i];
        if (row.Kind != TControlKind::Label || parentOf(row) != parentOf(description.Controls[i + 1]))
            continue;
        if (auto* field = dynamic_cast<TBrowseEdit*>(FControls[i + 1].get()))
            field->SetAccessibleName(row.Text);
    }
}

void TForm::StackControls()
{
    // As in the VCL, a control described later lies above its earlier siblings where they overlap.
    for (const auto& control : FControls)
        SetWindowPos(control->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::DoCreate()
{
    ReportingExceptions([this] {
        if (OnCreate)
            OnCreate(*this);
        return LRESULT{0};
    });
}

SIZE TForm::DesignFrameSize() const
{
    const int width = ScaleToDpi(FDesignClientWidth, FDpi);
    const int height = ScaleToDpi(FDesignClientHeight, FDpi);
    // Once the window exists, its own frame counts: it is what the user sees around the client area.
    if (RECT window{}, client{}; Handle() && GetWindowRect(Handle(), &window) && GetClientRect(Handle(), &client))
        return {width + (window.right - window.left) - client.right, height + (window.bottom - window.top) - client.bottom};
    RECT frame{0, 0, width, height};
    AdjustWindowRectExForDpi(&frame, FormStyle, FALSE, FormExStyle, FDpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::SetShortcuts(std::vector<TShortcut> shortcuts)
{
    std::vector<ACCEL> table;
    FShortcutActions.clear();
    for (TShortcut& shortcut : shortcuts) {
        table.push_back({static_cast<BYTE>(FVIRTKEY | shortcut.Modifiers), shortcut.Key,
                         static_cast<WORD>(FirstShortcutId + FShortcutActions.size())});
        FShortcutActions.push_back(std::move(shortcut.Action));
    }
    FAccelerators.Reset(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
    if (!FAccelerators.IsOpen())
        throw Exception(L"Cannot make the window's shortcuts: " + SystemErrorText(GetLastError()));
}

void TForm::FocusMoved(HWND focus)
{
    // Focus that leaves the form (another window is activated) comes back to where it was.
    if (!focus || !IsChild(Handle(), focus))
        return;
    const auto focused = std::find_if(FButtons.begin(), FButtons.end(),
                                      [focus](const TButton* button) { return button->Handle() == focus; });
    for (TButton* button : FButtons)
        button->SetDefault(focused != FButtons.end() ? button == *focused : button->Handle() == FDefaultButton);
}

bool TForm::PreTranslateMessage(const MSG& message)
{
    if (FAccelerators.IsOpen() && (message.hwnd == Handle() || IsChild(Handle(), message.hwnd))) {
        MSG translated = message;
        if (TranslateAcceleratorW(Handle(), FAccelerators.Get(), &translated))
            return true;
    }
    if (message.message != WM_KEYDOWN || (message.wParam != VK_TAB && message.wParam != VK_RETURN))
        return false;
    if (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd))
        return false;
    if (message.wParam == VK_RETURN)
        return PressDefaultButton(message);
    const bool forward = !(GetKeyState(VK_SHIFT) & 0x8000);
    if (!(GetKeyState(VK_CONTROL) & 0x8000))
        return SelectNextControl(forward);
    for (const auto& control : FControls)
        if (auto* pages = dynamic_cast<TPageControl*>(control.get())) {
            pages->SelectNextPage(forward);
            return true;
        }
    return false;
}

bool TForm::PressDefaultButton(const MSG& message)
{
    // As in a dialog: a control that takes Enter itself (an open drop-down list) keeps it, a focused
    // push button is pressed, and elsewhere the default button is, unless it is disabled. The press
    // is the button's notification: the focus stays where it is.
    const auto code = SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    const HWND button = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? message.hwnd : FDefaultButton;
    if (button && IsWindowEnabled(button))
        SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    return true;
}

bool TForm::SelectNextControl(bool forward)
{
    const HWND next = NextTabStop(GetFocus(), forward);
    if (!next)
        return false;
    MoveFocus(next);
    return true;
}

HWND TForm::NextTabStop(HWND from, bool forward) const
{
    // The form goes through its tab stops itself: the dialog manager would go by the z-order, which
    // here follows the description instead.
    const size_t count = FTabStops.size();
    // from is a stop, or a window inside one (the nearest counts: pages hold stops); none: the ends.
    size_t at = count;
    for (HWND window = from; window && window != Handle() && at == count; window = GetParent(window))
        at = static_cast<size_t>(std::find_if(FTabStops.begin(), FTabStops.end(),
                                              [window](const TControl* stop) { return stop->InputHandle() == window; }) -
                                 FTabStops.begin());
    for (size_t step = 1; step <= count; ++step) {
        const size_t index = at == count ? (forward ? step - 1 : count - step)
                                         : (forward ? (at + step) % count : (at + count - step) % count);
        if (const HWND input = FTabStops[index]->InputHandle(); IsWindowVisible(input) && IsWindowEnabled(input))
            return input;
    }
    return nullptr;
}

void TForm::DropFiles(HDROP drop)
{
    // The path goes to the path field under the point of the drop; the first path of several.
    POINT point{};
    DragQueryPoint(drop, &point);
    HWND target = Handle();
    for (;;) {
        const HWND child = ChildWindowFromPointEx(target, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == target)
            break;
        MapWindowPoints(target, child, &point, 1);
        target = child;
    }
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
    DragFinish(drop);
    if (auto* field = dynamic_cast<TBrowseEdit*>(FindControl(target)); field && !path.empty()) {
        field->SetText(path);
        SetFocus(field->InputHandle());
    }
}

HWND TForm::FocusedWindow() const
{
    const HWND focus = GetFocus();
    return focus && IsChild(Handle(), focus) ? focus : FFocus;
}

void TForm::FocusControl(const TControl& control)
{
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control.InputHandle()), TRUE);
}

void TForm::MoveFocus(HWND target)
{
    if (!target)
        return;
    // Focus given to a window of an inactive form would activate it: it waits for the activation.
    if (GetActiveWindow() != Handle()) {
        FFocus = target;
        return;
    }
    SetFocus(target);
    // As in a dialog, an edit box that takes the focus this way has its text selected.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(target, EM_SETSEL, 0, -1);
}

void TForm::RestoreFocus()
{
    HWND target = FFocus && IsWindow(FFocus) && IsChild(Handle(), FFocus) ? FFocus : nullptr;
    // A control that was disabled or hidden meanwhile passes the focus on to the next one.
    if (target && (!IsWindowVisible(target) || !IsWindowEnabled(target)))
        target = NextTabStop(target, true);
    if (!target)
        target = NextTabStop(nullptr, true);
    if (target)
        SetFocus(target);
}

void TForm::Show()
{
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
}

void TForm::Close()
{
    if (FCloseAction)
        FCloseAction();
    else
        ShowWindow(Handle(), SW_HIDE);
}

TControl* TForm::FindControl(HWND window) const
{
    // A control's windows carry the identifier of its row; a window of another kind may carry any.
    const int index = GetDlgCtrlID(window) - FirstControlId;
    if (index < 0 || index >= static_cast<int>(FControls.size()))
        return nullptr;
    TControl* control = FControls[static_cast<size_t>(index)].get();
    return control->OwnsWindow(window) ? control : nullptr;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A shortcut's command comes from no control.
        if (HIWORD(wParam) == 1 && lParam == 0) {
            const size_t index = static_cast<size_t>(LOWORD(wParam)) - FirstShortcutId;
            if (LOWORD(wParam) >= FirstShortcutId && index < FShortcutActions.size() && FShortcutActions[index])
                FShortcutActions[index]();
            return 0;
        }
        if (TControl* control = FindControl(reinterpret_cast<HWND>(lParam)))
            control->Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (TControl* control = FindControl(header.hwndFrom))
            return control->Notify(header);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        if (TControl* control = FindControl(reinterpret_cast<HWND>(lParam)))
            if (const HBRUSH brush = control->ControlColor(reinterpret_cast<HWND>(lParam), dc))
                return reinterpret_cast<LRESULT>(brush);
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
    case WM_SIZE:
        for (const auto& control : FControls)
            control->Realign();
        return 0;
    // Only top-level windows hear of new system colours: the children, common controls among them,
    // are told. Everything is then drawn anew, in the new colours or the new theme.
    case WM_SYSCOLORCHANGE:
        EnumChildWindows(Handle(), ForwardMessage, static_cast<LPARAM>(message));
        [[fallthrough]];
    case WM_THEMECHANGED:
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_GETMINMAXINFO: {
        // Never smaller than designed, so that anchored controls never overlap.
        const SIZE frame = DesignFrameSize();
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {frame.cx, frame.cy};
        return 0;
    }
    case WM_DPICHANGED:
        ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DROPFILES:
        DropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    // The focus is kept as a dialog keeps it: saved when the form goes inactive, given back when
    // it is active again, and never left on the frame, where typing goes nowhere.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (const HWND focus = GetFocus(); focus && IsChild(Handle(), focus))
                FFocus = focus;
            return 0;
        }
        if (!HIWORD(wParam))
            RestoreFocus();
        if (OnActivate)
            OnActivate(*this);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_NEXTDLGCTL:
        // wParam, unless it is the window itself, is non-zero for the previous stop.
        MoveFocus(LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : NextTabStop(FocusedWindow(), wParam == 0));
        return 0;
    default:
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}
