#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

TFigure::TFigure(std::string name, std::string unit, std::string target, std::string samples)
    : FName(std::move(name)), FUnit(std::move(unit)), FTarget(std::move(target)), FSampleName(std::move(samples))
{
}

double TFigure::Median() const
{
    std::vector<double> sorted = FSamples;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

void TFigure::Print() const
{
    const auto [low, high] = std::minmax_element(FSamples.begin(), FSamples.end());
    std::printf("%-58s median %8.2f %-4s range %.2f to %.2f over %zu %s%s%s\n", FName.c_str(), Median(),
                FUnit.c_str(), *low, *high, FSamples.size(), FSampleName.c_str(), FTarget.empty() ? "" : "; target ",
                FTarget.c_str());
}

std::wstring ProgramFolder()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

void Fail(const std::string& what)
{
    std::printf("FAILED: %s\n", what.c_str());
    static_cast<void>(std::fflush(stdout));
    ExitProcess(1);
}

double PlainDrainSeconds(const std::wstring& program, const std::wstring& params, long long expectedBytes)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 16384))
        Fail("CreatePipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine = L"\"" + program + L"\" " + params;
    PROCESS_INFORMATION started{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        Fail("CreateProcess");
    CloseHandle(writeEnd);
    std::vector<char> buffer(16384);
    long long bytes = 0;
    DWORD count = 0;
    while (ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) && count > 0)
        bytes += count;
    WaitForSingleObject(started.hProcess, INFINITE);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    CloseHandle(readEnd);
    if (bytes != expectedBytes)
        Fail("the plain drain read " + std::to_string(bytes) + " bytes of " + std::to_string(expectedBytes));
    return seconds;
}
