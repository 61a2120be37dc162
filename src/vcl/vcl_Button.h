#pragma once

#include "vcl_Control.h"

#include <functional>

class TButton : public TControl {
public:
    TButton(const TControlDescription& description, const TCreateContext& context);
    // The window outlives the button's members by a little (TWindowOwner destroys it): the focus it
    // loses as it goes must not reach a handler that has gone.
    ~TButton() override;
    void Command(HWND from, WORD code) override;
    // Draws the button as the default one (BS_DEFPUSHBUTTON), or as a plain one.
    void SetDefault(bool isDefault);

    TNotifyEvent OnClick;
    // The focus came to the button, or left it for the window given (none: for no window).
    std::function<void(HWND focus)> OnFocusMoved;

private:
    static LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR self);
};
