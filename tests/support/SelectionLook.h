#pragma once

#include "u_Contrast.h"

#include <windows.h>

// How the log draws a selection while it has no focus and no Find dialog is open: a band in the
// scheme's shadow grey, mixed toward the text colour just until it stands out from the log's
// background by 3:1, the text in it in whichever of the log's two colours stands out more.
struct TSelectionLook {
    COLORREF Band;
    COLORREF Text;
};

inline TSelectionLook UnfocusedSelectionLook()
{
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF band = MixReaching(background, GetSysColor(COLOR_BTNSHADOW), text, 3.0);
    return {band, ContrastRatio(background, band) > ContrastRatio(text, band) ? background : text};
}
