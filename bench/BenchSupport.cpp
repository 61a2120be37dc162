#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace {

std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

TTarget::TTarget(const char* relation, double value, const std::string& unit, bool atLeast)
    : FText(relation + Number(value) + (unit.empty() ? "" : " " + unit)), FValue(value), FAtLeast(atLeast)
{
}

TTarget TTarget::AtLeast(double value, const std::string& unit)
{
    return TTarget(">= ", value, unit, true);
}

TTarget TTarget::AtMost(double value, const std::string& unit)
{
    return TTarget("<= ", value, unit, false);
}

TFigure::TFigure(std::string name, std::string unit, TTarget target, std::string samples)
    : FName(std::move(name)), FUnit(std::move(unit)), FTarget(std::move(target)), FSampleName(std::move(samples))
{
}

double TFigure::Quantile(double q) const
{
    if (FSamples.empty())
        return 0;
    std::vector<double> sorted = FSamples;
    std::sort(sorted.begin(), sorted.end());
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

void TFigure::Print(bool eachSample) const
{
    if (FSamples.empty())
        Fail("no samples of " + FName);
    const auto [low, high] = std::minmax_element(FSamples.begin(), FSamples.end());
    std::string verdict;
    if (!FTarget.Empty())
        verdict = "; target " + FTarget.Text() + (FTarget.MetBy(Median()) ? ": met" : ": MISSED");
    std::printf("%-56s median %8.3f %-5s quartiles %.3f to %.3f, range %.3f to %.3f over %zu %s%s\n", FName.c_str(),
                Median(), FUnit.c_str(), Quantile(0.25), Quantile(0.75), *low, *high, FSamples.size(),
                FSampleName.c_str(), verdict.c_str());
    if (eachSample) {
        std::printf("    each:");
        for (const double sample : FSamples)
            std::printf(" %.3f", sample);
        std::printf("\n");
    }
    static_cast<void>(std::fflush(stdout));
}

TBenchOptions ParseOptions(int argc, char** argv)
{
    TBenchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--two-cpus")
            options.TwoCpus = true;
        else if (const std::string_view prefix = "--rounds="; argument.starts_with(prefix)) {
            const char* const first = argument.data() + prefix.size();
            const char* const last = argument.data() + argument.size();
            if (std::from_chars(first, last, options.Rounds).ptr != last || options.Rounds < 1)
                Fail("not a number of rounds: " + argument);
        } else
            Fail("unknown argument " + argument);
    }
    return options;
}

void RunRounds(int rounds, const std::vector<std::function<void(int round)>>& steps)
{
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < steps.size(); ++i)
            steps[(static_cast<size_t>(round) + i) % steps.size()](round);
}

double ProcessCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        Fail("GetProcessTimes");
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

void Fail(const std::string& what)
{
    std::printf("FAILED: %s\n", what.c_str());
    static_cast<void>(std::fflush(stdout));
    ExitProcess(1);
}

namespace {

// A program started with its output, standard and error, led into an anonymous pipe of pipeSize.
struct TChild {
    HANDLE Process;
    HANDLE Output; // the pipe's reading end
};

TChild StartWithOutputPipe(const std::wstring& program, const std::wstring& params, DWORD pipeSize)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, pipeSize))
        Fail("CreatePipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine = L"\"" + program + L"\" " + params;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        Fail("CreateProcess");
    CloseHandle(writeEnd);
    CloseHandle(started.hThread);
    return {started.hProcess, readEnd};
}

} // namespace

TDrain PlainDrain(const std::wstring& program, const std::wstring& params, long long expectedBytes)
{
    constexpr DWORD Size = 16384;
    const double cpuAtStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const TChild child = StartWithOutputPipe(program, params, Size);
    std::vector<char> buffer(Size);
    long long bytes = 0;
    DWORD count = 0;
    while (ReadFile(child.Output, buffer.data(), Size, &count, nullptr) && count > 0)
        bytes += count;
    WaitForSingleObject(child.Process, INFINITE);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuAtStart;
    CloseHandle(child.Process);
    CloseHandle(child.Output);
    if (bytes != expectedBytes)
        Fail("the plain drain read " + std::to_string(bytes) + " bytes of " + std::to_string(expectedBytes));
    return {seconds, cpu};
}

std::string OutputOf(const std::wstring& program, const std::wstring& params)
{
    constexpr DWORD Size = 4096;
    const TChild child = StartWithOutputPipe(program, params, Size);
    std::string output;
    std::vector<char> buffer(Size);
    DWORD count = 0;
    while (ReadFile(child.Output, buffer.data(), Size, &count, nullptr) && count > 0)
        output.append(buffer.data(), count);
    WaitForSingleObject(child.Process, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.Process, &exitCode);
    CloseHandle(child.Process);
    CloseHandle(child.Output);
    if (exitCode != 0)
        Fail("a benchmark's own child ended with " + std::to_string(exitCode) + ": " + output);
    return output;
}
