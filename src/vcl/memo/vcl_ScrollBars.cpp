/*
 * Hands new values to a window's two scroll bars straight away while spacing out the costly
 * drawing. Set stores the values and passes changed bars to Apply, which either draws them or
 * marks them undrawn; while a bar is undrawn, a timer is kept running. DrawPending has to be
 * called when that timer is due, to draw what is left and start the interval anew.
 */
#include "vcl_ScrollBars.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds DrawInterval{250};
constexpr int Bars[] = {SB_VERT, SB_HORZ};

} // namespace

void TScrollBars::Apply(HWND window, int index, bool draw)
{
    TBar& bar = FBars[index];
    SCROLLINFO info{sizeof(info), SIF_ALL | SIF_DISABLENOSCROLL, 0, bar.Values.Max, bar.Values.Page, bar.Values.Pos, 0};
    SetScrollInfo(window, Bars[index], &info, draw ? TRUE : FALSE);
    bar.Set = true;
    bar.Undrawn = !draw;
}

void TScrollBars::Set(HWND window, const TScrollBarValues& vertical, const TScrollBarValues& horizontal, bool drawNow)
{
    const auto now = Clock::now();
    const bool draw = drawNow || now - FDrawnAt >= DrawInterval;
    const TScrollBarValues* const wanted[] = {&vertical, &horizontal};
    bool drawn = false;
    for (int i = 0; i < 2; ++i) {
        TBar& bar = FBars[i];
        const bool changed = !bar.Set || bar.Values != *wanted[i];
        bar.Values = *wanted[i];
        // A bar with unchanged values is applied again if its last change is still undrawn and
        // drawing is now due.
        if (changed || (draw && bar.Undrawn)) {
            Apply(window, i, draw);
            drawn = drawn || draw;
        }
    }
    if (drawn)
        FDrawnAt = now;
    const bool pending = FBars[0].Undrawn || FBars[1].Undrawn;
    if (pending && !FScheduled) {
        // The wait counts from the last drawing: 100 ms after it, the timer is set for 150 ms.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(FDrawnAt + DrawInterval - now);
        FScheduled = SetTimer(window, FTimer, static_cast<UINT>(std::max<long long>(1, wait.count())), nullptr) != 0;
    } else if (!pending && FScheduled) {
        KillTimer(window, FTimer);
        FScheduled = false;
    }
}

void TScrollBars::DrawPending(HWND window)
{
    KillTimer(window, FTimer);
    FScheduled = false;
    for (int i = 0; i < 2; ++i)
        if (FBars[i].Undrawn)
            Apply(window, i, true);
    FDrawnAt = Clock::now();
}
