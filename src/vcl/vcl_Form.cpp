#include "vcl_Form.h"

#include "vcl_Application.h"
#include "vcl_Memo.h"

#include "u_Exception.h"

#include <shellapi.h>

#include <algorithm>
#include <map>

namespace {

const wchar_t FormWindowClass[] = L"PellwickForm";

void RegisterFormClass(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        if (!windowClass.hIcon)
            windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = FormWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered)
        throw Exception(L"Cannot register the form's window class");
}

const DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// A form has a taskbar button of its own.
const DWORD FormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

} // namespace

TForm::TForm(const TFormDescription& description)
    : FDesignClientWidth(description.ClientWidth), FDesignClientHeight(description.ClientHeight),
      FFontName(description.FontName), FFontHeight(description.FontHeight)
{
    RegisterFormClass(WindowProc);
    // Sizes are given at 96 DPI; the window takes them at the DPI of the monitor it opens on.
    FDpi = GetDpiForSystem();
    SIZE frame = DesignFrameSize();
    RECT desktop{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const HWND window = CreateWindowExW(FormExStyle, FormWindowClass, description.Caption, FormStyle,
                                        desktop.left + (desktop.right - desktop.left - frame.cx) / 2,
                                        desktop.top + (desktop.bottom - desktop.top - frame.cy) / 2, frame.cx,
                                        frame.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        throw Exception(L"Cannot create the form's window");
    FWindow.Reset(window);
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
    FFont.Reset(CreateFontW(MulDiv(FFontHeight, static_cast<int>(FDpi), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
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
    // The controls' windows go with the form's window; their objects must not outlive it.
    FControls.clear();
    FWindow.Reset();
}

void TForm::CreateControls(const TFormDescription& description)
{
    std::map<std::wstring, TControl*> byName;
    for (const TControlDescription& row : description.Controls) {
        TControl* parent = row.Parent ? byName.at(row.Parent) : nullptr;
        const TCreateContext context{parent ? parent->ContainerHandle() : Handle(),
                                     ControlId(description, row.Name), FDpi, FFont.Get()};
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
        byName[row.Name] = control.get();
        FControls.push_back(std::move(control));
    }
    ApplyTabOrder(description);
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

void TForm::ApplyTabOrder(const TFormDescription& description)
{
    // Tab goes through siblings in their z-order: put each parent's children in their tab order.
    std::vector<std::pair<const TControlDescription*, TControl*>> ordered;
    for (size_t i = 0; i < FControls.size(); ++i)
        if (description.Controls[i].TabOrder >= 0)
            ordered.emplace_back(&description.Controls[i], FControls[i].get());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.first->TabOrder < b.first->TabOrder;
    });
    std::map<HWND, HWND> lastOfParent;
    for (const auto& [row, control] : ordered) {
        const HWND parent = GetParent(control->Handle());
        const auto last = lastOfParent.find(parent);
        SetWindowPos(control->Handle(), last == lastOfParent.end() ? HWND_TOP : last->second, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        lastOfParent[parent] = control->Handle();
    }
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
    const int width = MulDiv(FDesignClientWidth, static_cast<int>(FDpi), 96);
    const int height = MulDiv(FDesignClientHeight, static_cast<int>(FDpi), 96);
    // Once the window exists, its own frame counts: it is what the user sees around the client area.
    if (RECT window{}, client{}; Handle() && GetWindowRect(Handle(), &window) && GetClientRect(Handle(), &client))
        return {width + (window.right - window.left) - client.right, height + (window.bottom - window.top) - client.bottom};
    RECT frame{0, 0, width, height};
    AdjustWindowRectExForDpi(&frame, FormStyle, FALSE, FormExStyle, FDpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

bool TForm::PreTranslateMessage(const MSG& message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || !(GetKeyState(VK_CONTROL) & 0x8000))
        return false;
    if (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd))
        return false;
    for (const auto& control : FControls)
        if (auto* pages = dynamic_cast<TPageControl*>(control.get())) {
            pages->SelectNextPage(!(GetKeyState(VK_SHIFT) & 0x8000));
            return true;
        }
    return false;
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

void TForm::Show()
{
    ShowWindow(Handle(), SW_SHOWNORMAL);
    UpdateWindow(Handle());
}

void TForm::Close()
{
    if (Application().MainForm() == this)
        Application().Terminate();
    else
        ShowWindow(Handle(), SW_HIDE);
}

TControl* TForm::FindControl(HWND window) const
{
    for (const auto& control : FControls)
        if (control->OwnsWindow(window))
            return control.get();
    return nullptr;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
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
    default:
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    // Messages that come before WM_NCCREATE, or while the window is still being made, have no form yet.
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!form || !form->FWindow.Get())
        return DefWindowProcW(window, message, wParam, lParam);
    return ReportingExceptions([&] { return form->HandleMessage(message, wParam, lParam); });
}
