#pragma once

#include "u_Handle.h"

#include <windows.h>

#include <string>

// Starts a console program hidden, in workDir (the caller's own folder when empty), with output as
// its standard output and standard error and the caller's standard input as its own. Those are the
// only handles it inherits: output must be inheritable. Gives the program's process. Raises
// EConsoleAppRunner with the system's text, naming program, when it cannot be started.
THandle StartProgram(const std::wstring& program, const std::wstring& params, const std::wstring& workDir,
                     HANDLE output);
