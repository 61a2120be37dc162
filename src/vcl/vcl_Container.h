#pragma once

#include "vcl_Control.h"

// A plain window that holds other controls, and passes what they report on to the form.
class TContainer : public TControl {
protected:
    using TControl::TControl;
    // Makes the container's window; the most-derived class calls it, as CreateHandle.
    void CreateContainerHandle(const TCreateContext& context, const wchar_t* windowText);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
