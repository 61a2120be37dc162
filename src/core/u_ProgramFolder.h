#pragma once

#include <string>

// The full path of the running program's file, however long. Raises Exception with the system's
// text when the system cannot give it.
std::wstring ProgramPath();
// The folder of the running program's file, ending in "\".
std::wstring ProgramFolder();
