#pragma once

#include <string>

// Writes one argument so that the standard Windows command-line parsing reads it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);

// The command line that starts program with its argument string.
std::wstring ProgramCommandLine(const std::wstring& program, const std::wstring& params);

// The longest command line that the system passes on whole: 32,767 characters with its NUL.
constexpr size_t MaxCommandLineLength = 32'766;
