#pragma once

#include <string>
#include <vector>

// One figure of a benchmark, a sample from each round (or each event), printed as the median and the range.
class TFigure {
public:
    // samples names what each sample is of, in the plural.
    TFigure(std::string name, std::string unit, std::string target = {}, std::string samples = "rounds");
    void Add(double sample) { FSamples.push_back(sample); }
    double Median() const;
    void Print() const;

private:
    std::string FName;
    std::string FUnit;
    std::string FTarget;
    std::string FSampleName;
    std::vector<double> FSamples;
};

// The folder of the running benchmark, ending in "\".
std::wstring ProgramFolder();

// Runs program with params, its output led into an anonymous pipe that one loop of blocking reads
// drains, and gives the seconds until the program has ended and its output is read. Ends the
// benchmark with a failure when the output is not expectedBytes long.
double PlainDrainSeconds(const std::wstring& program, const std::wstring& params, long long expectedBytes);

// Ends the benchmark with a failure.
[[noreturn]] void Fail(const std::string& what);
