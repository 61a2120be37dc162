#pragma once

#include <string>

// Runs a console program with its output relayed, and returns its exit code.
class IConsoleAppRunner {
public:
    IConsoleAppRunner() = default;
    IConsoleAppRunner(const IConsoleAppRunner&) = delete;
    IConsoleAppRunner& operator=(const IConsoleAppRunner&) = delete;
    virtual ~IConsoleAppRunner() = default;

    virtual unsigned long Run(const std::wstring& ExeName, const std::wstring& Params,
                              const std::wstring& WorkDir) = 0;
};
