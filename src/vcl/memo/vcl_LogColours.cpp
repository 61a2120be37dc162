#include "vcl_LogColours.h"

namespace {

// What text must stand out from its background by, at least, as for any text that must be read.
constexpr double MinimumTextContrast = 3.0;

} // namespace

TDrawnColours DrawnColours(TColours colours, bool highContrast)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    if (highContrast || colours == TColours{})
        return {windowText, window};
    const COLORREF background = ColourValue(colours.Background, window);
    return {ReadableOn(background, ColourValue(colours.Foreground, windowText), MinimumTextContrast), background};
}
