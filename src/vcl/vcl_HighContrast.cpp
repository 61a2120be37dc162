#include "vcl_HighContrast.h"

#include <windows.h>

#include <cwchar>

bool HighContrastOn()
{
    HIGHCONTRASTW scheme{};
    scheme.cbSize = sizeof(scheme);
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(scheme), &scheme, 0) &&
        (scheme.dwFlags & HCF_HIGHCONTRASTON) != 0)
        return true;
    wchar_t flags[16] = {};
    DWORD size = sizeof(flags);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Accessibility\\HighContrast", L"Flags", RRF_RT_REG_SZ,
                     nullptr, flags, &size) != ERROR_SUCCESS)
        return false;
    return (std::wcstoul(flags, nullptr, 10) & HCF_HIGHCONTRASTON) != 0;
}
