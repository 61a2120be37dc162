#include "vcl_ExceptionReport.h"

#include "u_Exception.h"

#include <atomic>

namespace {

std::atomic<void (*)(const std::exception&) noexcept> InstalledOnException{nullptr};
std::atomic<void (*)() noexcept> InstalledOnUnknownException{nullptr};

void ShowPlainBox(const wchar_t* message) noexcept
{
    MessageBoxW(nullptr, message, nullptr, MB_ICONERROR | MB_OK);
}

} // namespace

void SetExceptionReport(TExceptionReport report) noexcept
{
    InstalledOnException = report.OnException;
    InstalledOnUnknownException = report.OnUnknownException;
}

void ReportException(const std::exception& error) noexcept
{
    if (const auto report = InstalledOnException.load()) {
        report(error);
        return;
    }
    try {
        ShowPlainBox(ExceptionMessage(error).c_str());
    } catch (...) {
        ShowPlainBox(L"Out of memory");
    }
}

void ReportUnknownException() noexcept
{
    if (const auto report = InstalledOnUnknownException.load())
        report();
    else
        ShowPlainBox(L"Unknown exception");
}
