#include "vcl_Button.h"

#include "vcl_ExceptionReport.h"

#include <commctrl.h>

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
