#pragma once

#include "u_Exception.h"

#include <string_view>

// A system call of the runner failed.
class EConsoleAppRunner : public Exception {
public:
    using Exception::Exception;
};

// Raises EConsoleAppRunner with what, followed by the system's text for the last error (naming subject).
[[noreturn]] void RaiseLastRunnerError(const wchar_t* what, std::wstring_view subject = {});
