#pragma once

#include <windows.h>

#include <exception>

// The standard report of an exception that reaches a boundary with the platform (a window or subclass
// procedure), which none may cross. The application installs its own; until it has, the report is a
// plain error box with the exception's message.
struct TExceptionReport {
    void (*OnException)(const std::exception& error) noexcept;
    void (*OnUnknownException)() noexcept;
};

// Installs the report; one with empty handlers puts the plain box back.
void SetExceptionReport(TExceptionReport report) noexcept;
void ReportException(const std::exception& error) noexcept;
void ReportUnknownException() noexcept;

// Runs a window procedure's handler; what it raises goes to the standard report, never to the platform.
template <class Handler>
LRESULT ReportingExceptions(Handler&& handler) noexcept
{
    try {
        return handler();
    } catch (const std::exception& error) {
        ReportException(error);
    } catch (...) {
        ReportUnknownException();
    }
    return 0;
}
