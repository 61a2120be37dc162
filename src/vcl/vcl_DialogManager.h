#pragma once

#include "vcl_Button.h"
#include "vcl_Control.h"
#include "vcl_Window.h"

#include <windows.h>

#include <vector>

// What the dialog manager does for a dialog, done for a form: Tab and Shift+Tab through its tab
// stops, Enter on the default button, and the focus kept while the form is inactive.
class TDialogManager {
public:
    explicit TDialogManager(const TWindowOwner& form) : FForm(form) {}

    void AddTabStop(const TControl& control) { FTabStops.push_back(&control); }
    // isDefault: the designed default button, which Enter presses unless a button has the focus.
    void AddButton(TButton& button, bool isDefault);
    // Lets go of every control: the form's controls are about to go.
    void Clear() noexcept;

    bool SelectNextControl(bool forward);
    bool PressDefaultButton(const MSG& message);
    HWND NextTabStop(HWND from, bool forward) const;
    // The window within the form that has the focus, or had it when the form was last active.
    HWND FocusedWindow() const;
    void MoveFocus(HWND target);
    // The form goes inactive: where the focus is comes back when it is active again.
    void SaveFocus();
    void RestoreFocus();

private:
    HWND Form() const noexcept { return FForm.Handle(); }
    // As in a dialog, a push button is the default while it has the focus; the designed default
    // button is, while the focus is elsewhere in the form.
    void FocusMoved(HWND focus);

    const TWindowOwner& FForm;
    std::vector<const TControl*> FTabStops;
    HWND FDefaultButton = nullptr;
    std::vector<TButton*> FButtons;
    HWND FFocus = nullptr;
};
