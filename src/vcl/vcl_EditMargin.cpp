#include "vcl_EditMargin.h"

#include <iterator>

int EditMargin(HDC dc)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if ((metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) == 0)
        return 0;
    // The average width of the Latin letters, rounded, as dialog base units measure it.
    static const wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE extent{};
    GetTextExtentPoint32W(dc, Letters, static_cast<int>(std::size(Letters) - 1), &extent);
    const int average = (extent.cx / 26 + 1) / 2;
    return average / 2;
}
