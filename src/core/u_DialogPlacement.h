#pragma once

#include <optional>

// A rectangle on the screen, right and bottom outside it, as the platform's RECT.
struct TScreenRect {
    long Left = 0;
    long Top = 0;
    long Right = 0;
    long Bottom = 0;

    bool operator==(const TScreenRect&) const = default;
};

struct TScreenPoint {
    long X = 0;
    long Y = 0;

    bool operator==(const TScreenPoint&) const = default;
};

bool Overlap(const TScreenRect& a, const TScreenRect& b);
bool Inside(const TScreenRect& rect, TScreenPoint point);

// Where a dialog goes, within the work area, so that it leaves the line free: above the window, below
// it, to its right or to its left, the first of these that fits, keeping as much of its place as it
// can. Nothing when the dialog leaves the line free where it is, or when none of these fits.
std::optional<TScreenPoint> PlaceBesideWindow(const TScreenRect& dialog, const TScreenRect& line,
                                              const TScreenRect& window, const TScreenRect& workArea);

// Where a dialog goes as it opens, so that it covers none of the log: beside the window as
// PlaceBesideWindow puts it, else within the window just above the log or just below it, at the
// log's right edge. Nothing when it covers none of the log where it is, or when none of these fits.
std::optional<TScreenPoint> PlaceOffLog(const TScreenRect& dialog, const TScreenRect& log, const TScreenRect& window,
                                        const TScreenRect& workArea);

// The same for a dialog that may stay over the window: just below the line, or just above it.
std::optional<TScreenPoint> PlaceBesideLine(const TScreenRect& dialog, const TScreenRect& line,
                                            const TScreenRect& workArea);

// The row, of the rows of the given height from top down to bottom, nearest to row wanted that the
// covered band leaves free; nothing when it covers them all.
std::optional<int> FreeRow(int wanted, long top, long bottom, long rowHeight, long coveredTop, long coveredBottom);
