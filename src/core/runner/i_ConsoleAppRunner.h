#pragma once

#include <unknwn.h>

#include <string>

// {6F1C2B4E-8A3D-4F57-9B1E-2C7D5A90E413}
inline constexpr IID IID_IConsoleAppRunner = {
    0x6f1c2b4e, 0x8a3d, 0x4f57, {0x9b, 0x1e, 0x2c, 0x7d, 0x5a, 0x90, 0xe4, 0x13}};

// Runs a console program with its output relayed, and returns its exit code.
class IConsoleAppRunner : public IUnknown {
public:
    virtual unsigned long Run(const std::wstring& ExeName, const std::wstring& Params,
                              const std::wstring& WorkDir) = 0;

protected:
    ~IConsoleAppRunner() = default;
};
