#include "vcl_Form.h"

#include "vcl_BrowseEdit.h"
#include "vcl_ComboBox.h"
#include "vcl_DroppedFile.h"
#include "vcl_Label.h"
#include "vcl_NotifyHeader.h"
#include "vcl_PageControl.h"
#include "vcl_TabOrder.h"
#include "u_TextCodec.h"

#include "u_Exception.h"
#include "u_SystemText.h"

#include <shellapi.h>

#include <algorithm>
#include <map>
#include <optional>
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

TForm::TForm(const TFormDescription& description, std::wstring baseFolder, TControlOwner owner,
             const std::vector<TControlFactory>& factories)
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
    CreateControls(description, factories);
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
    FDialog.Clear();
    while (!going.empty())
        going.pop_back();
    DestroyHandle();
}

void TForm::CreateControls(const TFormDescription& description, const std::vector<TControlFactory>& factories)
{
    std::map<std::wstring, TControl*> byName;
    for (const TControlDescription& row : description.Controls) {
        TControl* parent = row.Parent ? byName.at(row.Parent) : nullptr;
        const TCreateContext context{parent ? parent->ContainerHandle() : Handle(),
                                     FirstControlId + static_cast<int>(FControls.size()), FDpi, FFont.Get(),
                                     FBaseFolder, FOwner};
        std::unique_ptr<TControl> control;
        const auto factory = std::find_if(factories.begin(), factories.end(),
                                          [&row](const TControlFactory& f) { return f.Kind == row.Kind; });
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
            Assert(factory != factories.end(), L"No factory for the control " + std::wstring(row.Name));
            control = factory->Make(row, context);
            break;
        case TControlKind::Button:
            control = std::make_unique<TButton>(row, context);
            break;
        }
        if (row.Kind == TControlKind::Button)
            FDialog.AddButton(dynamic_cast<TButton&>(*control), (row.Options & coDefault) != 0);
        byName[row.Name] = control.get();
        FControls.push_back(std::move(control));
    }
    StackControls();
    for (const size_t row : TabStopsInOrder(description.Controls))
        FDialog.AddTabStop(*FControls[row]);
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

void TForm::SetShortcuts(const std::vector<TAction>& actions)
{
    std::vector<ACCEL> table;
    FShortcutActions.clear();
    for (const TAction& action : actions) {
        if (action.ShortCut.Key == 0)
            continue;
        table.push_back({static_cast<BYTE>(FVIRTKEY | action.ShortCut.Modifiers), action.ShortCut.Key,
                         static_cast<WORD>(FirstShortcutId + FShortcutActions.size())});
        FShortcutActions.push_back(action.Execute);
    }
    FAccelerators.Reset(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
    if (!FAccelerators.IsOpen())
        throw Exception(L"Cannot make the window's shortcuts: " + SystemErrorText(GetLastError()));
}

bool TForm::TranslateShortcut(const MSG& message)
{
    // A modal dialog over the form (a message box, a file dialog) disables it: its keys are its own.
    if (!FAccelerators.IsOpen() || !message.hwnd || !IsWindowEnabled(Handle()))
        return false;
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root != Handle() && GetWindow(root, GW_OWNER) != Handle())
        return false;
    MSG translated = message;
    return TranslateAcceleratorW(Handle(), FAccelerators.Get(), &translated) != 0;
}

bool TForm::PreTranslateMessage(const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.wParam != VK_TAB && message.wParam != VK_RETURN))
        return false;
    if (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd))
        return false;
    if (message.wParam == VK_RETURN)
        return FDialog.PressDefaultButton(message);
    const bool forward = !(GetKeyState(VK_SHIFT) & 0x8000);
    if (!(GetKeyState(VK_CONTROL) & 0x8000))
        return FDialog.SelectNextControl(forward);
    for (const auto& control : FControls)
        if (auto* pages = dynamic_cast<TPageControl*>(control.get())) {
            pages->SelectNextPage(forward);
            return true;
        }
    return false;
}

void TForm::DropFiles(HDROP drop)
{
    // The path goes to the path field under the point of the drop; the first path of several.
    const std::optional<TDroppedFile> dropped = TakeDroppedFile(drop);
    if (!dropped || !dropped->OnClientArea)
        return;
    POINT point = dropped->Point;
    HWND target = Handle();
    for (;;) {
        const HWND child = ChildWindowFromPointEx(target, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == target)
            break;
        MapWindowPoints(target, child, &point, 1);
        target = child;
    }
    if (auto* field = dynamic_cast<TBrowseEdit*>(FindControl(target))) {
        field->SetText(dropped->Path);
        SetFocus(field->InputHandle());
    }
}

HWND TForm::FocusedWindow() const
{
    return FDialog.FocusedWindow();
}

void TForm::FocusControl(const TControl& control)
{
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control.InputHandle()), TRUE);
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
        if (const NMHDR* header = NotifyHeader(lParam))
            if (TControl* control = FindControl(header->hwndFrom))
                return control->Notify(*header);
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
            FDialog.SaveFocus();
            return 0;
        }
        if (!HIWORD(wParam))
            FDialog.RestoreFocus();
        if (OnActivate)
            OnActivate(*this);
        return 0;
    case WM_SETFOCUS:
        FDialog.RestoreFocus();
        return 0;
    case WM_NEXTDLGCTL:
        // wParam, unless it is the window itself, is non-zero for the previous stop.
        FDialog.MoveFocus(LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : FDialog.NextTabStop(FDialog.FocusedWindow(), wParam == 0));
        return 0;
    default:
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}
