// Drains a child's output through TConsoleAppRunner and through a plain loop of blocking reads,
// and prints throughput, the longest gap between idle calls, and the delay of a line to the sink.
#include "u_ConsoleAppRunner.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long TotalBytes = 32LL * 1024 * 1024;
constexpr double MiB = 1024.0 * 1024.0;

std::wstring ChildPath()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"ScriptedChild.exe";
}

const std::wstring BulkParams = L"\"bulk:" + std::to_wstring(TotalBytes) + L":100\"";

struct TRunnerFigures {
    double Seconds;
    double LongestIdleGapMs;
};

TRunnerFigures DrainWithRunner()
{
    long long bytes = 0;
    Clock::time_point lastIdle = Clock::now();
    double longestGap = 0;
    auto runner = TConsoleAppRunner::Create(
        true, [&](TConsoleAppRunner&, const std::wstring& text) { bytes += static_cast<long long>(text.size()); },
        [&](TConsoleAppRunner&) {
            const auto now = Clock::now();
            longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastIdle).count());
            lastIdle = now;
            return true;
        });
    const auto start = Clock::now();
    lastIdle = start;
    runner->Run(ChildPath(), BulkParams, L"");
    return {std::chrono::duration<double>(Clock::now() - start).count(), longestGap};
}

double DrainPlainly()
{
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inheritable, 16384);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine = L"\"" + ChildPath() + L"\" " + BulkParams;
    PROCESS_INFORMATION started{};
    const auto start = Clock::now();
    CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started);
    CloseHandle(writeEnd);
    std::vector<char> buffer(16384);
    DWORD count = 0;
    while (ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) && count > 0) {
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    CloseHandle(readEnd);
    return seconds;
}

unsigned long long SystemTicks()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::vector<double> LineDelaysMs()
{
    std::vector<double> delays;
    auto runner = TConsoleAppRunner::Create(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text) {
            const unsigned long long arrived = SystemTicks();
            for (size_t at = text.find(L"stamp "); at != std::wstring::npos; at = text.find(L"stamp ", at + 1))
                delays.push_back(static_cast<double>(arrived - std::stoull(text.substr(at + 6))) / 10000.0);
        },
        {});
    runner->Run(ChildPath(), L"\"stamps:60:97\"", L"");
    return delays;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    std::printf("Draining %lld MiB in lines of 100 bytes, five rounds\n", TotalBytes / (1024LL * 1024));
    std::vector<double> ratios;
    double longestGap = 0;
    for (int round = 1; round <= 5; ++round) {
        const TRunnerFigures runner = DrainWithRunner();
        const double plain = DrainPlainly();
        const double runnerRate = static_cast<double>(TotalBytes) / MiB / runner.Seconds;
        const double plainRate = static_cast<double>(TotalBytes) / MiB / plain;
        ratios.push_back(runnerRate / plainRate);
        longestGap = std::max(longestGap, runner.LongestIdleGapMs);
        std::printf("round %d: runner %.1f MB/s, plain %.1f MB/s, ratio %.2f, longest idle gap %.1f ms\n", round,
                    runnerRate, plainRate, runnerRate / plainRate, runner.LongestIdleGapMs);
    }
    std::printf("median ratio runner/plain: %.2f (target >= 0.80)\n", Median(ratios));
    std::printf("longest gap between idle calls: %.1f ms (target <= 100 ms)\n", longestGap);

    const std::vector<double> delays = LineDelaysMs();
    std::printf("line delay to the sink over %zu lines: median %.1f ms, largest %.1f ms (target: median <= 60 ms)\n",
                delays.size(), Median(delays), *std::max_element(delays.begin(), delays.end()));
    return 0;
}
