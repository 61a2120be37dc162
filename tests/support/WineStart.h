#pragma once

#include <windows.h>

#include <iostream>
#include <string>

// Wine fails a 64-bit process's start now and then with "Internal error" (ERROR_INTERNAL_ERROR): the
// new process finds its fixed address of the shared user data (0x7ffe0000) taken by its own heap,
// which Linux places anywhere in a gigabyte above the loader, and ends before it has started. A
// test's start that fails so is tried again, and said so on the test's output; any other failure
// counts. The product itself never tries a start again: a user sees its failure.
namespace WineStart {

constexpr int Attempts = 3;

inline void Note(const std::string& what, int attempt)
{
    std::cerr << "[wine] " << what << ": the start failed in Wine with \"Internal error\" (attempt " << attempt
              << " of " << Attempts << "), tried again\n";
}

// CreateProcessW's own call, made again where Wine failed the start; the last error is kept for
// the caller when it fails.
template <typename TCreate>
bool CreateRetrying(const std::string& what, TCreate create)
{
    for (int attempt = 1;; ++attempt) {
        if (create())
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == Attempts)
            return false;
        Note(what, attempt);
    }
}

} // namespace WineStart
