#pragma once

#include <windows.h>

// The header of a WM_NOTIFY that a window of this thread sent, as every control of ours does; null
// for any other, which may come from another process with a number that points nowhere here.
const NMHDR* NotifyHeader(LPARAM lParam) noexcept;
