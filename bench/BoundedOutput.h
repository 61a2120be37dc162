#pragma once

#include <string>

// Output at the edges, each run in a process of its own, so that the memory of one is not another's:
// the peak memory and the longest wait of a 600 MB line without a line end against a full log of
// 100-byte lines, the memory per character and the longest wait of 60 M blank lines, and the run's
// end after a tool whose descendant is in the middle of one write of 300 MB. Starts this benchmark
// again with --bounded=KIND for each run.
void PrintBoundedOutput(int rounds);

// With --bounded=KIND, this process makes that one run through the window, with the Unpack request
// of input, and prints its figures.
bool IsBoundedOutputRun(int argc, char** argv);
int BoundedOutputRun(const char* argument, const std::wstring& input);
