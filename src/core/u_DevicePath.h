#pragma once

#include <string_view>

// Whether a path names a device rather than a file or a folder: its last part a reserved device name
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with any extension, trailing dots or
// blanks), or a "\\.\" or "\\?\" path that leads to no drive's folder, UNC share or volume
// ("\\.\NUL", "\\.\PhysicalDrive0", "\\.\C:" the volume itself).
bool NamesDevice(std::wstring_view path);
