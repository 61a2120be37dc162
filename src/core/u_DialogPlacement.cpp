#include "u_DialogPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

bool Inside(const TScreenRect& inner, const TScreenRect& outer)
{
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// The first of the places (top left corners) at which the dialog fits in the work area and leaves
// the line free.
std::optional<TScreenPoint> FirstFitting(const TScreenRect& dialog, const TScreenRect& line,
                                         const TScreenRect& workArea, std::initializer_list<TScreenPoint> places)
{
    const long width = dialog.Right - dialog.Left;
    const long height = dialog.Bottom - dialog.Top;
    for (const TScreenPoint place : places) {
        const TScreenRect moved{place.X, place.Y, place.X + width, place.Y + height};
        if (Inside(moved, workArea) && !Overlap(moved, line))
            return place;
    }
    return std::nullopt;
}

// The dialog's own coordinate, moved the least that puts it within [low, high) with its length.
long Within(long at, long length, long low, long high)
{
    return std::max(low, std::min(at, high - length));
}

} // namespace

bool Inside(const TScreenRect& rect, TScreenPoint point)
{
    return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

bool Overlap(const TScreenRect& a, const TScreenRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::optional<TScreenPoint> PlaceBesideWindow(const TScreenRect& dialog, const TScreenRect& line,
                                              const TScreenRect& window, const TScreenRect& workArea)
{
    if (!Overlap(dialog, line))
        return std::nullopt;
    const long width = dialog.Right - dialog.Left;
    const long height = dialog.Bottom - dialog.Top;
    const long x = Within(dialog.Left, width, workArea.Left, workArea.Right);
    const long y = Within(dialog.Top, height, workArea.Top, workArea.Bottom);
    return FirstFitting(dialog, line, workArea,
                        {{x, window.Top - height}, {x, window.Bottom}, {window.Right, y}, {window.Left - width, y}});
}

std::optional<TScreenPoint> PlaceOffLog(const TScreenRect& dialog, const TScreenRect& log, const TScreenRect& window,
                                        const TScreenRect& workArea)
{
    if (const auto place = PlaceBesideWindow(dialog, log, window, workArea))
        return place;
    if (!Overlap(dialog, log))
        return std::nullopt;
    const long width = dialog.Right - dialog.Left;
    const long height = dialog.Bottom - dialog.Top;
    return FirstFitting(dialog, log, workArea, {{log.Right - width, log.Top - height}, {log.Right - width, log.Bottom}});
}

std::optional<TScreenPoint> PlaceBesideLine(const TScreenRect& dialog, const TScreenRect& line,
                                            const TScreenRect& workArea)
{
    if (!Overlap(dialog, line))
        return std::nullopt;
    const long height = dialog.Bottom - dialog.Top;
    const long x = Within(dialog.Left, dialog.Right - dialog.Left, workArea.Left, workArea.Right);
    return FirstFitting(dialog, line, workArea, {{x, line.Bottom}, {x, line.Top - height}});
}

std::optional<int> FreeRow(int wanted, long top, long bottom, long rowHeight, long coveredTop, long coveredBottom)
{
    std::optional<int> nearest;
    if (rowHeight <= 0)
        return nearest;
    for (int row = 0; top + (row + 1) * rowHeight <= bottom; ++row) {
        const long rowTop = top + row * rowHeight;
        const bool free = rowTop + rowHeight <= coveredTop || rowTop >= coveredBottom;
        if (free && (!nearest || std::abs(row - wanted) < std::abs(*nearest - wanted)))
            nearest = row;
    }
    return nearest;
}
