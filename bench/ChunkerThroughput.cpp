// Cuts 32 MiB of 100-byte lines into log text with TOutputChunker, in the pieces a pipe's reads
// bring and in the runner's largest deliveries, and prints the median and range over rounds of the
// time it takes per MiB. Then puts such lines into a log's model as well, plain and coloured by
// escape sequences as console programs colour their messages, and prints the time per MiB of each,
// and their ratio within each round.
#include "BenchSupport.h"
#include "u_LogText.h"
#include "u_OutputChunker.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 15;
constexpr size_t LineBytes = 100;
constexpr size_t TotalBytes = 32 * 1024 * 1024 / LineBytes * LineBytes;

std::string Output(const std::string& head = {})
{
    std::string line = head;
    for (size_t i = line.size(); i + 2 < LineBytes; ++i)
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

// The time per MiB that the chunker and the log's model take for output, in the runner's deliveries.
double LogMillisecondsPerMiB(std::string_view output)
{
    constexpr size_t PieceBytes = 128 * 1024;
    TOutputChunker chunker;
    TLogText model;
    // As the runner does, the text's storage goes from piece to piece.
    std::wstring lines;
    const auto start = Clock::now();
    for (size_t at = 0; at < output.size(); at += PieceBytes) {
        chunker.Add(output.substr(at, PieceBytes));
        lines = chunker.TakeLines(std::move(lines));
        model.Append(lines);
    }
    model.Append(chunker.Finish());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (model.Full() || model.LineCount() != output.size() / LineBytes + 1)
        Fail("the log holds " + std::to_string(model.LineCount()) + " lines");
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

    // As a tool colours the kind of each message: "ESC[32mINFO ESC[0m" and the message.
    const std::string coloured = Output("\x1b[32mINFO\x1b[0m ");
    TFigure plainLog("chunker and log model, plain lines", "ms/MiB");
    TFigure colouredLog("chunker and log model, lines coloured by 2 sequences", "ms/MiB");
    TFigure ratio("chunker and log model, coloured / plain", "", TTarget::AtMost(1.1));
    std::vector<double> plainTimes(Rounds);
    std::vector<double> colouredTimes(Rounds);
    RunRounds(Rounds, {[&](int round) { plainTimes[static_cast<size_t>(round)] = LogMillisecondsPerMiB(output); },
                       [&](int round) { colouredTimes[static_cast<size_t>(round)] = LogMillisecondsPerMiB(coloured); }});
    for (size_t round = 0; round < plainTimes.size(); ++round) {
        plainLog.Add(plainTimes[round]);
        colouredLog.Add(colouredTimes[round]);
        ratio.Add(colouredTimes[round] / plainTimes[round]);
    }
    plainLog.Print();
    colouredLog.Print();
    ratio.Print();
}
