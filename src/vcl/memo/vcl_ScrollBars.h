#pragma once

#include <windows.h>

#include <chrono>

// What a scroll bar shows: the range runs from 0 to Max.
struct TScrollBarValues {
    int Max = 0;
    UINT Page = 0;
    int Pos = 0;
    bool operator==(const TScrollBarValues&) const = default;
};

// A window's two scroll bars, set only where their values change. Drawing a bar costs as much as a
// pass of output, so while text streams in, the bars are drawn a few times a second: their values
// are set at once, for anyone who asks, and the drawing follows on the window's timer.
class TScrollBars {
public:
    explicit TScrollBars(UINT_PTR timer) : FTimer(timer) {}

    // Draws the bars now, or, when drawNow is false and they were drawn a moment ago, when the timer is due.
    void Set(HWND window, const TScrollBarValues& vertical, const TScrollBarValues& horizontal, bool drawNow);
    // The timer is due: draws what was set without being drawn.
    void DrawPending(HWND window);

private:
    void Apply(HWND window, int index, bool draw);

    struct TBar {
        TScrollBarValues Values;
        bool Set = false;     // the values are the bar's
        bool Undrawn = false; // set, but not drawn yet
    };
    UINT_PTR FTimer;
    TBar FBars[2]; // vertical, horizontal
    std::chrono::steady_clock::time_point FDrawnAt;
    bool FScheduled = false;
};
