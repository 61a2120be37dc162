// Cuts 32 MiB of 100-byte lines into log text with TOutputChunker, in the pieces a pipe's reads
// bring and in the runner's largest deliveries, and prints the median and range over rounds of the
// time it takes per MiB.
#include "BenchSupport.h"
#include "u_OutputChunker.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 15;
constexpr size_t LineBytes = 100;
constexpr size_t TotalBytes = 32 * 1024 * 1024 / LineBytes * LineBytes;

std::string Output()
{
    std::string line;
    for (size_t i = 0; i + 2 < LineBytes; ++i)
        line += static_cast<char>('!' + i % 90);
    line += "\r\n";
    std::string all;
    all.reserve(TotalBytes);
    while (all.size() < TotalBytes)
        all += line;
    return all;
}

double MillisecondsPerMiB(std::string_view output, size_t pieceBytes)
{
    TOutputChunker chunker;
    size_t characters = 0;
    const auto start = Clock::now();
    for (size_t at = 0; at < output.size(); at += pieceBytes) {
        chunker.Add(output.substr(at, pieceBytes));
        characters += chunker.TakeLines().size();
    }
    characters += chunker.Finish().size();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (characters != output.size())
        Fail("the chunker gave " + std::to_string(characters) + " characters of " + std::to_string(output.size()));
    return ms / (static_cast<double>(output.size()) / (1024 * 1024));
}

} // namespace

int main()
{
    const std::string output = Output();
    TFigure reads("chunker, pieces of 4,000 bytes (a pipe's reads)", "ms/MiB");
    TFigure deliveries("chunker, pieces of 128 KiB (the runner's deliveries)", "ms/MiB");
    for (int round = 0; round < Rounds; ++round) {
        reads.Add(MillisecondsPerMiB(output, 4000));
        deliveries.Add(MillisecondsPerMiB(output, 128 * 1024));
    }
    reads.Print();
    deliveries.Print();
}
