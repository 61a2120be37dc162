#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

// Base of the program's own exceptions. The message is what the user is shown.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);

    const std::wstring& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessageUtf8.c_str(); }

private:
    std::wstring FMessage;
    std::string FMessageUtf8;
};

// A state the code takes to be impossible was reached.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed with "text (file, line n)".
[[noreturn]] void AssertionFailure(std::wstring_view text = L"Assertion failure",
                                   std::source_location where = std::source_location::current());

inline void Assert(bool condition, std::wstring_view text = L"Assertion failure",
                   std::source_location where = std::source_location::current())
{
    if (!condition)
        AssertionFailure(text, where);
}

// The message of any exception, as the standard error report shows it.
std::wstring ExceptionMessage(const std::exception& error);
