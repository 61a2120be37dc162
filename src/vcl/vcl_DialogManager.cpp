#include "vcl_DialogManager.h"

#include <algorithm>

void TDialogManager::AddButton(TButton& button, bool isDefault)
{
    button.OnFocusMoved = [this](HWND focus) { FocusMoved(focus); };
    FButtons.push_back(&button);
    if (isDefault)
        FDefaultButton = button.Handle();
}

void TDialogManager::Clear() noexcept
{
    FTabStops.clear();
    FButtons.clear();
    FFocus = nullptr;
}

void TDialogManager::FocusMoved(HWND focus)
{
    // Focus that leaves the form (another window is activated) comes back to where it was.
    if (!focus || !IsChild(Form(), focus))
        return;
    const auto focused = std::find_if(FButtons.begin(), FButtons.end(),
                                      [focus](const TButton* button) { return button->Handle() == focus; });
    for (TButton* button : FButtons)
        button->SetDefault(focused != FButtons.end() ? button == *focused : button->Handle() == FDefaultButton);
}

bool TDialogManager::PressDefaultButton(const MSG& message)
{
    // As in a dialog: a control that takes Enter itself (an open drop-down list) keeps it, a focused
    // push button is pressed, and elsewhere the default button is, unless it is disabled. The press
    // is the button's notification: the focus stays where it is.
    const auto code = SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    const HWND button = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? message.hwnd : FDefaultButton;
    if (button && IsWindowEnabled(button))
        SendMessageW(Form(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    return true;
}

bool TDialogManager::SelectNextControl(bool forward)
{
    const HWND next = NextTabStop(GetFocus(), forward);
    if (!next)
        return false;
    MoveFocus(next);
    return true;
}

HWND TDialogManager::NextTabStop(HWND from, bool forward) const
{
    // The form goes through its tab stops itself: the dialog manager would go by the z-order, which
    // here follows the description instead.
    const size_t count = FTabStops.size();
    // from is a stop, or a window inside one (the nearest counts: pages hold stops); none: the ends.
    size_t at = count;
    for (HWND window = from; window && window != Form() && at == count; window = GetParent(window))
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

HWND TDialogManager::FocusedWindow() const
{
    const HWND focus = GetFocus();
    return focus && IsChild(Form(), focus) ? focus : FFocus;
}

void TDialogManager::MoveFocus(HWND target)
{
    if (!target)
        return;
    // Focus given to a window of an inactive form would activate it: it waits for the activation.
    if (GetActiveWindow() != Form()) {
        FFocus = target;
        return;
    }
    SetFocus(target);
    // As in a dialog, an edit box that takes the focus this way has its text selected.
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(target, EM_SETSEL, 0, -1);
}

void TDialogManager::SaveFocus()
{
    if (const HWND focus = GetFocus(); focus && IsChild(Form(), focus))
        FFocus = focus;
}

void TDialogManager::RestoreFocus()
{
    HWND target = FFocus && IsWindow(FFocus) && IsChild(Form(), FFocus) ? FFocus : nullptr;
    // A control that was disabled or hidden meanwhile passes the focus on to the next one.
    if (target && (!IsWindowVisible(target) || !IsWindowEnabled(target)))
        target = NextTabStop(target, true);
    if (!target)
        target = NextTabStop(nullptr, true);
    if (target)
        SetFocus(target);
}

