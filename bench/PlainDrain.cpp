// A plain drain in a process of its own, as a user's console or script would run a program: started
// with the bytes the program writes, the program and its parameters, it drains the program's output
// and prints the seconds, its own CPU seconds, those of Wine's server (negative where unknown) and its
// count of reads, on one line.
#include "BenchSupport.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        Fail("usage: PlainDrain BYTES PROGRAM PARAMS");
    const TDrain drain = PlainDrain(argv[2], argv[3], std::stoll(argv[1]));
    std::printf("%.6f %.6f %.6f %lld\n", drain.Seconds, drain.CpuSeconds, drain.ServerCpuSeconds, drain.Reads);
    return 0;
}
