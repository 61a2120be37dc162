#pragma once

#include "u_Exception.h"

#include <string>
#include <string_view>
#include <utility>

// A system call of the runner failed.
class EConsoleAppRunner : public Exception {
public:
    explicit EConsoleAppRunner(std::wstring message, unsigned long systemError = 0)
        : Exception(std::move(message)), FSystemError(systemError)
    {
    }

    // The system's error code of the failed call; 0 where the failure has none.
    unsigned long SystemError() const noexcept { return FSystemError; }

private:
    unsigned long FSystemError;
};

// Raises EConsoleAppRunner with what, followed by the system's text for the last error (naming subject).
[[noreturn]] void RaiseLastRunnerError(const wchar_t* what, std::wstring_view subject = {});
