#include "vcl_Container.h"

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
