#include "vcl_Container.h"

#include "vcl_NotifyHeader.h"

namespace {

const wchar_t* ContainerWindowClass()
{
    return BoundWindowClass<TContainer>(L"TContainer", [](WNDCLASSEXW& windowClass) {
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    });
}

} // namespace

void TContainer::CreateContainerHandle(const TCreateContext& context, const wchar_t* windowText)
{
    CreateHandle(context, ContainerWindowClass(), windowText, 0, WS_EX_CONTROLPARENT, this);
}

LRESULT TContainer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // What the container's own windows report is its own; the form routes what other controls on it
    // (a page's fields) report.
    switch (message) {
    case WM_COMMAND:
        if (const auto from = reinterpret_cast<HWND>(lParam); from && OwnsWindow(from)) {
            Command(from, HIWORD(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (const NMHDR* header = NotifyHeader(lParam); header && OwnsWindow(header->hwndFrom))
            return Notify(*header);
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        if (const auto from = reinterpret_cast<HWND>(lParam); OwnsWindow(from)) {
            if (const HBRUSH brush = ControlColor(from, reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
            return DefWindowProcW(Handle(), message, wParam, lParam);
        }
        break;
    default:
        return TControl::HandleMessage(message, wParam, lParam);
    }
    return SendMessageW(GetAncestor(Handle(), GA_ROOT), message, wParam, lParam);
}
