#pragma once

#include <string>

// Writes one argument so that the standard Windows command-line parsing reads it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);
