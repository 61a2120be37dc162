#pragma once

// The program's name, the caption of its message boxes.
inline constexpr wchar_t AppTitle[] = L"Pellwick";
