#pragma once

#include <functional>
#include <string>
#include <vector>

// What a figure's median should be; empty when the figure has no target.
class TTarget {
public:
    TTarget() = default;
    static TTarget AtLeast(double value, const std::string& unit = {});
    static TTarget AtMost(double value, const std::string& unit = {});

    bool Empty() const { return FText.empty(); }
    const std::string& Text() const { return FText; }
    bool MetBy(double median) const { return FAtLeast ? median >= FValue : median <= FValue; }

private:
    TTarget(const char* relation, double value, const std::string& unit, bool atLeast);

    std::string FText;
    double FValue = 0;
    bool FAtLeast = true;
};

// One figure of a benchmark, a sample from each round (or each event), printed as the median, the
// quartiles and the range, beside its target, and marked MISSED when the median misses it.
class TFigure {
public:
    // samples names what each sample is of, in the plural.
    TFigure(std::string name, std::string unit, TTarget target = {}, std::string samples = "rounds");
    void Add(double sample) { FSamples.push_back(sample); }
    double Median() const { return Quantile(0.5); }
    // Linear between the sorted samples, as spreadsheets compute quartiles.
    double Quantile(double q) const;
    const std::vector<double>& Samples() const { return FSamples; }
    // With every sample, in the order taken.
    void Print(bool eachSample = false) const;

private:
    std::string FName;
    std::string FUnit;
    TTarget FTarget;
    std::string FSampleName;
    std::vector<double> FSamples;
};

// How the benchmark was started: "--two-cpus" when it runs pinned to two CPUs, which changes some
// targets and leaves out what only the free CPUs measure; "--rounds=N" for other than 15 rounds.
struct TBenchOptions {
    bool TwoCpus = false;
    int Rounds = 15;
};
TBenchOptions ParseOptions(int argc, char** argv);

// Runs the steps of every round, interleaved: round r starts with step r modulo their count, so that
// no step always runs first, or after the same other one.
void RunRounds(int rounds, const std::vector<std::function<void(int round)>>& steps);

// The CPU time this process has used, user and kernel, in seconds.
double ProcessCpuSeconds();
// The CPU time Wine's server has used, from Linux's own count for the process that
// PELLWICK_WINESERVER_PID names (scripts/bench sets it); negative where that is unknown.
double ServerCpuSeconds();

struct TDrain {
    double Seconds = 0;
    double CpuSeconds = 0;       // of the draining process
    double ToolCpuSeconds = -1;  // of the program drained, where it reports it (the drain does not see it)
    double ServerCpuSeconds = 0; // of Wine's server meanwhile; negative where unknown
    long long Reads = 0;         // the reads that brought bytes
};

// Runs program with params, its output led into an anonymous pipe that one loop of blocking reads
// drains, and gives the seconds until the program has ended and its output is read. Ends the
// benchmark with a failure when the output is not expectedBytes long.
TDrain PlainDrain(const std::wstring& program, const std::wstring& params, long long expectedBytes);
// The same drain in a process of its own (PlainDrain.exe, beside the window benchmark), as a user's
// console or script would run the program: the reference that no drain inside a benchmark beats.
TDrain OwnProcessDrain(const std::wstring& program, const std::wstring& params, long long expectedBytes);

// Runs program with params and gives what it wrote. Ends the benchmark with a failure, and with what
// the program wrote, when it ends with other than 0.
std::string OutputOf(const std::wstring& program, const std::wstring& params);

// Ends the benchmark with a failure: a lost byte, or a step that could not run.
[[noreturn]] void Fail(const std::string& what);
