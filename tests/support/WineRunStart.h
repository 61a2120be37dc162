#pragma once

#include "WineStart.h"
#include "u_ConsoleAppRunnerError.h"

namespace WineStart {

// Calls start, a run through TConsoleAppRunner, again where Wine failed the program's start.
template <typename TStart>
auto Retrying(const std::string& what, TStart start)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return start();
        } catch (const EConsoleAppRunner& error) {
            if (error.SystemError() != ERROR_INTERNAL_ERROR ||
                !error.Message().starts_with(L"CreateProcess Fail! ") || attempt == Attempts)
                throw;
            Note(what, attempt);
        }
    }
}

} // namespace WineStart
