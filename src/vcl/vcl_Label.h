#pragma once

#include "vcl_Control.h"

// A line of text that sizes itself to its text in its font (the VCL's AutoSize): its row gives only
// where it starts.
class TLabel : public TControl {
public:
    TLabel(const TControlDescription& description, const TCreateContext& context);
    HBRUSH ControlColor(HWND from, HDC dc) override;

protected:
    void Place(const RECT& bounds) override;
};
