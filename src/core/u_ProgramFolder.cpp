#include "u_ProgramFolder.h"

#include "u_Exception.h"
#include "u_SystemText.h"

#include <windows.h>

std::wstring ProgramPath()
{
    // The system cuts a path that does not fit to the buffer's size: grow it until one fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw Exception(L"Cannot read the program's path: " + SystemErrorText(GetLastError()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramFolder()
{
    const std::wstring path = ProgramPath();
    return path.substr(0, path.find_last_of(L'\\') + 1);
}
