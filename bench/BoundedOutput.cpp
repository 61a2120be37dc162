#include "BoundedOutput.h"

#include "WindowBench.h"
#include "u_ProgramFolder.h"
#include "vcl_Application.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <thread>

namespace {

constexpr char Flag[] = "--bounded=";

// The kinds of run, each with the tool's script.
struct TKind {
    const char* Name;
    std::wstring (*Script)(const std::wstring& endMark);
};

const TKind Kinds[] = {
    {"lines", [](const std::wstring&) { return std::wstring(L"bulk:110000000:100"); }},
    {"giant", [](const std::wstring&) { return std::wstring(L"line:600000000:65536\nout:\\r\\n"); }},
    {"blank", [](const std::wstring&) { return std::wstring(L"lfs:60000000"); }},
    // The descendant writes while the tool sleeps, and is still at it when the tool ends. It writes NUL
    // bytes, which the log leaves out: the log never fills, so that no box of a full log ends the run.
    {"descendant",
     [](const std::wstring& endMark) {
         return L"grandchild:line:300000000:300000000:0\nsleep:500\ntouch:" + endMark;
     }},
};

// The most private memory the process commits while it lives, looked at every millisecond.
class TMemorySampler {
public:
    TMemorySampler()
        : FThread([this] {
              while (!FStop) {
                  FPeak = std::max(FPeak.load(), Committed());
                  Sleep(1);
              }
          })
    {
    }
    TMemorySampler(const TMemorySampler&) = delete;
    TMemorySampler& operator=(const TMemorySampler&) = delete;
    ~TMemorySampler()
    {
        FStop = true;
        FThread.join();
    }
    static double Committed()
    {
        PROCESS_MEMORY_COUNTERS memory{};
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
        return static_cast<double>(memory.PagefileUsage) / static_cast<double>(MiB);
    }
    double Peak() const { return std::max(FPeak.load(), Committed()); }

private:
    std::atomic<bool> FStop{false};
    std::atomic<double> FPeak{0};
    std::thread FThread;
};

// Closes every message box of this process as it opens: a run past the log's capacity ends with one.
class TBoxCloser {
public:
    TBoxCloser()
        : FThread([this] {
              while (!FStop) {
                  EnumWindows(CloseIfBox, 0);
                  Sleep(20);
              }
          })
    {
    }
    TBoxCloser(const TBoxCloser&) = delete;
    TBoxCloser& operator=(const TBoxCloser&) = delete;
    ~TBoxCloser()
    {
        FStop = true;
        FThread.join();
    }

private:
    static BOOL CALLBACK CloseIfBox(HWND window, LPARAM)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = L"";
        GetClassNameW(window, className, static_cast<int>(std::size(className)));
        if (process == GetCurrentProcessId() && std::wstring_view(className) == L"#32770" && IsWindowVisible(window))
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }

    std::atomic<bool> FStop{false};
    std::thread FThread;
};

unsigned long long SystemTicks()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// When a file was made, in system ticks (100 ns); 0 when it is not there.
unsigned long long MadeAt(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return 0;
    return (static_cast<unsigned long long>(attributes.ftLastWriteTime.dwHighDateTime) << 32) |
           attributes.ftLastWriteTime.dwLowDateTime;
}

std::wstring EndMark()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"pellwick-bench-tool-ended";
}

// What one run in its own process printed.
struct TRunFigures {
    double PeakMiB = 0;
    double StartMiB = 0;
    double LogLength = 0;
    double LongestWaitMs = 0;
    double AfterToolMs = 0;

    double BytesPerCharacter() const { return (PeakMiB - StartMiB) * static_cast<double>(MiB) / LogLength; }
};

TRunFigures RunInItsOwnProcess(const char* kind)
{
    const std::wstring self = ProgramFolder() + L"WindowThroughput.exe";
    const std::string output = OutputOf(self, L"--bounded=" + std::wstring(kind, kind + std::char_traits<char>::length(kind)));
    const size_t lastChar = output.find_last_not_of("\r\n");
    const size_t lineBreak = lastChar == std::string::npos ? std::string::npos : output.find_last_of('\n', lastChar);
    std::istringstream last(output.substr(lineBreak == std::string::npos ? 0 : lineBreak + 1));
    TRunFigures figures;
    if (!(last >> figures.PeakMiB >> figures.StartMiB >> figures.LogLength >> figures.LongestWaitMs >>
          figures.AfterToolMs))
        Fail("a run at the edges printed no figures: " + output);
    return figures;
}

} // namespace

bool IsBoundedOutputRun(int argc, char** argv)
{
    return argc == 2 && std::string_view(argv[1]).starts_with(Flag);
}

int BoundedOutputRun(const char* argument, const std::wstring& input)
{
    const std::string_view name = std::string_view(argument).substr(std::size(Flag) - 1);
    const auto kind = std::find_if(std::begin(Kinds), std::end(Kinds), [&](const TKind& k) { return name == k.Name; });
    if (kind == std::end(Kinds))
        Fail("no such run at the edges: " + std::string(name));
    const std::wstring endMark = EndMark();
    DeleteFileW(endMark.c_str());
    TfrmMain& form = OpenForm(input);
    TRunFigures figures;
    figures.StartMiB = TMemorySampler::Committed();
    TWindowRun result;
    unsigned long long ended = 0;
    {
        const TBoxCloser boxes;
        const TMemorySampler memory;
        result = RunThroughWindow(form, kind->Script(endMark), 0);
        // A little late, by what the run's measuring takes to end: the figure errs on the long side.
        ended = SystemTicks();
        figures.PeakMiB = memory.Peak();
    }
    if (const unsigned long long toolEnded = MadeAt(endMark); toolEnded != 0)
        figures.AfterToolMs = static_cast<double>(static_cast<long long>(ended - toolEnded)) / 1e4;
    DeleteFileW(endMark.c_str());
    std::printf("%.3f %.3f %zu %.3f %.3f\n", figures.PeakMiB, figures.StartMiB, result.LogLength, result.LongestMessageWaitMs,
                figures.AfterToolMs);
    Application().DestroyForms();
    return 0;
}

void PrintBoundedOutput(int rounds)
{
    std::printf("Output at the edges: %d rounds, each run in a process of its own\n", rounds);
    TFigure linesPeak("peak memory, a full log of 100-byte lines (110 MB written)", "MiB");
    TFigure giantPeak("peak memory, a 600 MB line in 64 KiB writes", "MiB");
    TFigure giantRatio("peak memory, a 600 MB line / a full log of 100-byte lines", "", TTarget::AtMost(1.2));
    TFigure giantWait("longest wait of a window message, a 600 MB line", "ms", TTarget::AtMost(60, "ms"));
    TFigure linesPerChar("memory per character, 100-byte lines", "bytes");
    TFigure blankPerChar("memory per character, 60 M blank lines", "bytes");
    TFigure perCharSpread("memory per character, blank lines against 100-byte lines (larger / smaller)", "",
                          TTarget::AtMost(1.1));
    TFigure blankWait("longest wait of a window message, 60 M blank lines", "ms", TTarget::AtMost(60, "ms"));
    TFigure afterTool("run's end after the tool, its descendant in one write of 300 MB", "ms",
                      TTarget::AtMost(100, "ms"));
    RunRounds(rounds, {[&](int) {
                           const TRunFigures lines = RunInItsOwnProcess("lines");
                           const TRunFigures giant = RunInItsOwnProcess("giant");
                           const TRunFigures blank = RunInItsOwnProcess("blank");
                           linesPeak.Add(lines.PeakMiB);
                           giantPeak.Add(giant.PeakMiB);
                           giantRatio.Add(giant.PeakMiB / lines.PeakMiB);
                           giantWait.Add(giant.LongestWaitMs);
                           linesPerChar.Add(lines.BytesPerCharacter());
                           blankPerChar.Add(blank.BytesPerCharacter());
                           const double spread = blank.BytesPerCharacter() / lines.BytesPerCharacter();
                           perCharSpread.Add(std::max(spread, 1 / spread));
                           blankWait.Add(blank.LongestWaitMs);
                       },
                       [&](int) { afterTool.Add(RunInItsOwnProcess("descendant").AfterToolMs); }});
    linesPeak.Print();
    giantPeak.Print();
    giantRatio.Print(true);
    giantWait.Print(true);
    linesPerChar.Print();
    blankPerChar.Print();
    perCharSpread.Print(true);
    blankWait.Print(true);
    afterTool.Print(true);
}
