// Drains a child's output through TConsoleAppRunner and through a plain loop of blocking reads, in
// interleaved rounds, and prints the median, quartiles and range of: the runner's throughput against
// the plain drain's, each side's CPU time per MB, the longest gap between idle calls, the delay of a
// line to the sink and that of text that ends no line.
#include "BenchSupport.h"
#include "u_ConsoleAppRunner.h"
#include "u_ProgramFolder.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// 32 MiB in whole lines of 100 bytes.
constexpr long long TotalBytes = 32LL * 1024 * 1024 / 100 * 100;

std::wstring ChildPath()
{
    return ProgramFolder() + L"ScriptedChild.exe";
}

const std::wstring BulkParams = L"\"bulk:" + std::to_wstring(TotalBytes) + L":100\"";

struct TRunnerRound {
    double Seconds;
    double CpuSeconds;
    double FirstIdleMs;
    double LongestIdleGapMs;
};

TRunnerRound DrainWithRunner()
{
    long long bytes = 0;
    std::optional<Clock::time_point> lastIdle;
    double firstIdle = 0;
    double longestGap = 0;
    const double cpuAtStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    auto runner = std::make_unique<TConsoleAppRunner>(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
            bytes += static_cast<long long>(text.size());
            return true;
        },
        [&](TConsoleAppRunner&) {
            const auto now = Clock::now();
            if (lastIdle)
                longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - *lastIdle).count());
            else
                firstIdle = std::chrono::duration<double, std::milli>(now - start).count();
            lastIdle = now;
            return true;
        });
    runner->Run(ChildPath(), BulkParams, L"");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuAtStart;
    if (bytes != TotalBytes)
        Fail("the runner handed on " + std::to_string(bytes) + " bytes of " + std::to_string(TotalBytes));
    return {seconds, cpu, firstIdle, longestGap};
}

unsigned long long SystemTicks()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The delays, from the child's write to the sink, of the stamps that a step writes.
std::vector<double> StampDelaysMs(const std::wstring& step)
{
    std::vector<double> delays;
    auto runner = std::make_unique<TConsoleAppRunner>(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
            const unsigned long long arrived = SystemTicks();
            for (size_t at = text.find(L"stamp "); at != std::wstring::npos; at = text.find(L"stamp ", at + 1))
                delays.push_back(static_cast<double>(arrived - std::stoull(text.substr(at + 6))) / 10000.0);
            return true;
        },
        TConsoleIdleEvent{});
    runner->Run(ChildPath(), L"\"" + step + L"\"", L"");
    return delays;
}

void PrintDelays(const char* what, const std::vector<double>& delays, const TTarget& target)
{
    TFigure figure(what, "ms", target, "stamps");
    for (const double delay : delays)
        figure.Add(delay);
    figure.Print();
}

} // namespace

int main(int argc, char** argv)
{
    const TBenchOptions options = ParseOptions(argc, argv);
    constexpr double MB = 1e6;
    std::printf("Draining %lld MiB in lines of 100 bytes, %d rounds%s\n", TotalBytes / (1024LL * 1024), options.Rounds,
                options.TwoCpus ? ", pinned to two CPUs (taskset -c 0,1)" : ", the CPUs free");
    TFigure ratio("throughput runner / plain drain, 32 MB", "",
                  options.TwoCpus ? TTarget::AtLeast(0.8) : TTarget::AtLeast(0.95));
    TFigure runnerSeconds("runner, 32 MB", "s");
    TFigure plainSeconds("plain drain, 32 MB", "s");
    TFigure runnerCpu("CPU per MB, runner's process", "ms");
    TFigure plainCpu("CPU per MB, plain drain's process", "ms");
    TFigure cpuRatio("CPU runner / plain drain", "");
    TFigure firstIdle("from Run to the first idle call (the program's start)", "ms");
    TFigure longestGap("longest gap between idle calls", "ms", TTarget::AtMost(100, "ms"));
    std::vector<TRunnerRound> runs(static_cast<size_t>(options.Rounds));
    std::vector<TDrain> drains(static_cast<size_t>(options.Rounds));
    RunRounds(options.Rounds, {[&](int round) { runs[static_cast<size_t>(round)] = DrainWithRunner(); },
                               [&](int round) {
                                   drains[static_cast<size_t>(round)] =
                                       PlainDrain(ChildPath(), BulkParams, TotalBytes);
                               }});
    for (int round = 0; round < options.Rounds; ++round) {
        const TRunnerRound& runner = runs[static_cast<size_t>(round)];
        const TDrain& plain = drains[static_cast<size_t>(round)];
        ratio.Add(plain.Seconds / runner.Seconds);
        runnerSeconds.Add(runner.Seconds);
        plainSeconds.Add(plain.Seconds);
        runnerCpu.Add(runner.CpuSeconds * 1000 / (static_cast<double>(TotalBytes) / MB));
        plainCpu.Add(plain.CpuSeconds * 1000 / (static_cast<double>(TotalBytes) / MB));
        cpuRatio.Add(runner.CpuSeconds / plain.CpuSeconds);
        firstIdle.Add(runner.FirstIdleMs);
        longestGap.Add(runner.LongestIdleGapMs);
    }
    ratio.Print(true);
    runnerSeconds.Print();
    plainSeconds.Print();
    runnerCpu.Print();
    plainCpu.Print();
    cpuRatio.Print();
    firstIdle.Print();
    longestGap.Print();

    // Stamps between the rounds' slices: one per line, and then all on one line that ends at the last.
    PrintDelays("delay of a line to the sink", StampDelaysMs(L"stamps:30:97"), TTarget::AtMost(60, "ms"));
    PrintDelays("delay of text without a line break", StampDelaysMs(L"openstamps:30:97"), TTarget::AtMost(200, "ms"));
    return 0;
}
