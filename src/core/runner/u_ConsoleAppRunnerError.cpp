#include "u_ConsoleAppRunnerError.h"

#include "u_SystemText.h"

#include <windows.h>

void RaiseLastRunnerError(const wchar_t* what, std::wstring_view subject)
{
    const DWORD error = GetLastError();
    throw EConsoleAppRunner(what + SystemErrorText(error, subject), error);
}
