#include "BenchSupport.h"
#include "u_ProgramFolder.h"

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

double ServerCpuSeconds()
{
    wchar_t pid[16] = L"";
    if (GetEnvironmentVariableW(L"PELLWICK_WINESERVER_PID", pid, 16) == 0 || pid[0] == L'\0')
        return -1;
    // Linux's scheduler counts the nanoseconds the process has run first; Wine shows Linux's files on Z:.
    const std::wstring path = std::wstring(L"Z:\\proc\\") + pid + L"\\schedstat";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    char text[128] = "";
    DWORD count = 0;
    const bool read = ReadFile(file, text, sizeof(text) - 1, &count, nullptr) != FALSE;
    CloseHandle(file);
    unsigned long long nanoseconds = 0;
    if (!read || std::from_chars(text, text + count, nanoseconds).ec != std::errc{})
        return -1;
    return static_cast<double>(nanoseconds) / 1e9;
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
    const double serverAtStart = ServerCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const TChild child = StartWithOutputPipe(program, params, Size);
    std::vector<char> buffer(Size);
    long long bytes = 0;
    long long reads = 0;
    DWORD count = 0;
    while (ReadFile(child.Output, buffer.data(), Size, &count, nullptr) && count > 0) {
        bytes += count;
        ++reads;
    }
    WaitForSingleObject(child.Process, INFINITE);
    TDrain drain;
    drain.Reads = reads;
    drain.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drain.CpuSeconds = ProcessCpuSeconds() - cpuAtStart;
    drain.ServerCpuSeconds = serverAtStart < 0 ? -1 : ServerCpuSeconds() - serverAtStart;
    CloseHandle(child.Process);
    CloseHandle(child.Output);
    if (bytes != expectedBytes)
        Fail("the plain drain read " + std::to_string(bytes) + " bytes of " + std::to_string(expectedBytes));
    return drain;
}

TDrain OwnProcessDrain(const std::wstring& program, const std::wstring& params, long long expectedBytes)
{
    const std::string printed = OutputOf(ProgramFolder() + L"PlainDrain.exe",
                                         std::to_wstring(expectedBytes) + L" \"" + program + L"\" " + params);
    TDrain drain;
    std::istringstream figures(printed);
    if (!(figures >> drain.Seconds >> drain.CpuSeconds >> drain.ServerCpuSeconds >> drain.Reads))
        Fail("the plain drain's process printed no figures: " + printed);
    return drain;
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
