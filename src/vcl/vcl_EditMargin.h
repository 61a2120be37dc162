#pragma once

#include <windows.h>

// The room an edit box leaves at either side of its text in the font selected into dc: what
// EC_USEFONTINFO gives it. Half the font's average character width for TrueType and vector fonts,
// none for others.
int EditMargin(HDC dc);
