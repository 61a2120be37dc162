#pragma once

#include "u_ConsoleColours.h"

#include <windows.h>

// The colours the log draws text in, from the colours the program gave it: the system's where it gave
// none, and in a high-contrast scheme; else the program's, its text taken far enough from what it
// stands on to read, as terminals do.
struct TDrawnColours {
    COLORREF Text;
    COLORREF Background;
};

TDrawnColours DrawnColours(TColours colours, bool highContrast);
