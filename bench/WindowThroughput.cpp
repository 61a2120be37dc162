// The whole path through the window: the scripted tool writes 100-byte lines, or one line of 20 MiB,
// into Pellwick's log. Each run is timed from the click on Run to the exit line painted on the screen,
// against a plain drain of the same output in a process of its own, as a user's console would run the
// tool (and, for 32 MB, against the same drain inside this process too, with the KiB each drain's
// reads brought: a drain whose reads get one 4 KiB write each pays a round trip through Wine's server
// for every write). In interleaved rounds, prints the median, quartiles and range of: the window's
// throughput against the drain, for 32 and 2 MB and a 20 MiB line; the CPU time of Pellwick's process
// against the drain's, and with the tool and Wine's server counted on both sides; the time of 16 and
// 32 MB; the longest wait of a message sent to the window during a run, its start included; and the
// first run in a process (this one's, and that of each of a few processes that it starts with
// --first-run) beside the later ones. Then the longest wait of the tool on a write while a modal loop
// is open for 3 s, the peak memory per million characters of the log, the time of F3 over a full log,
// UI Automation's calls over a full log, the longest wait of the window while a full log is saved
// during a run, and the size of Pellwick.exe; and output at the edges (BoundedOutput). With
// --full-log, only F3 and UI Automation's calls and Ctrl+C over a full log, for a quick look.
#include "BoundedOutput.h"
#include "FullLogAutomation.h"
#include "SaveWait.h"
#include "WindowBench.h"
#include "u_ProgramFolder.h"
#include "vcl_Application.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr int ModalRounds = 3;
// Processes started for their first run alone, besides this one.
constexpr int FirstRunProcesses = 6;
constexpr int FindRounds = 5;
// Whole lines of 100 bytes, so that the log holds exactly what the tool wrote.
constexpr long long BulkBytes = 32 * MiB / 100 * 100;
constexpr long long HalfBulkBytes = 16 * MiB / 100 * 100;
constexpr long long SmallBulkBytes = 2 * MiB / 100 * 100;
// One line of 20 MiB, in writes of 4 KiB, and its line break.
constexpr int LongLineWrites = 5120;
constexpr long long LongLineBytes = LongLineWrites * 4096LL + 2;
const wchar_t ModalCaption[] = L"Pellwick benchmark: a modal loop";

std::wstring LongLine()
{
    return L"repeat:" + std::to_wstring(LongLineWrites) + L":" + std::wstring(4096, L'x') + L"\nout:\\r\\n";
}

// Opens a message box, the window's thread's modal loop, from inside a run; another thread closes
// it after 3 s.
std::thread ModalCloser;
std::atomic<bool> ModalSeen{false};

void CALLBACK OpenModalLoop(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    ModalCloser = std::thread([] {
        Sleep(3000);
        const HWND box = FindWindowW(L"#32770", ModalCaption);
        ModalSeen = box != nullptr;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    MessageBoxW(nullptr, L"The run goes on beneath this box.", ModalCaption, MB_OK);
}

double ToolsLongestWriteMs(TfrmMain& form, const std::wstring& report)
{
    // 8 MB at full speed, then a line every 20 ms for the rest of the box's 3 s.
    Script(Bulk(8 * MiB) + L"\nevery:150:20:" + std::wstring(98, L'w') + L"\\r\\n\nreport:" + report);
    ModalSeen = false;
    SetTimer(nullptr, 0, 100, OpenModalLoop);
    SendMessageW(form.btnRun.Handle(), BM_CLICK, 0, 0);
    ModalCloser.join();
    if (!ModalSeen)
        Fail("the modal loop did not open during the run");
    std::ifstream file{std::filesystem::path(report)};
    double microseconds = -1;
    if (!(file >> microseconds))
        Fail("the tool wrote no report");
    return microseconds / 1000.0;
}

// The time of F3 from the start of a full log of 100 M characters to the one match, on its last line,
// once the Find dialog has set the search (any case, as it opens).
TFigure FindAgainSeconds(TfrmMain& form)
{
    TMemo& log = form.mmoLog;
    FillLog(log);
    log.Append(L"the needle");
    // Through the message loop, where the window's shortcuts are.
    const auto pressF3 = [&log] {
        PostMessageW(log.Handle(), WM_KEYDOWN, VK_F3, 1);
        Application().ProcessMessages();
    };
    const auto findAgain = [&log, &pressF3] {
        log.Select({}, {});
        pressF3();
        if (log.SelectedText() != L"Needle" && log.SelectedText() != L"needle")
            Fail("F3 did not find the match at the end of the log");
    };
    pressF3(); // with no search yet, F3 opens the Find dialog
    const HWND dialog = FindWindowW(L"#32770", L"Find");
    if (!dialog)
        Fail("F3 opened no Find dialog");
    SetDlgItemTextW(dialog, 0x480, L"Needle"); // the dialog's "Find what"
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    TFigure seconds("F3 over a full log of 100 M characters", "s", TTarget::AtMost(0.5, "s"));
    for (int round = 0; round < FindRounds; ++round) {
        const auto start = Clock::now();
        findAgain();
        seconds.Add(Seconds(start));
    }
    log.Clear();
    return seconds;
}

double CommittedMiB(bool peak)
{
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    return static_cast<double>(peak ? memory.PeakPagefileUsage : memory.PagefileUsage) / static_cast<double>(MiB);
}

// With --first-run: one run of 32 MB through the window of a new process, its seconds printed on
// the last line.
int FirstRunOnly(const std::wstring& input)
{
    TfrmMain& form = OpenForm(input);
    const TWindowRun run = RunThroughWindow(form, Bulk(BulkBytes), BulkBytes);
    CheckEveryByte(form, {&run});
    std::printf("%.6f\n", run.Seconds);
    Application().DestroyForms();
    return 0;
}

// The seconds on the last line of what a --first-run process wrote.
double SecondsPrinted(const std::string& output)
{
    const size_t lastChar = output.find_last_not_of("\r\n");
    if (lastChar == std::string::npos)
        Fail("a first run printed nothing");
    const size_t lineBreak = output.find_last_of('\n', lastChar);
    const char* const first = output.data() + (lineBreak == std::string::npos ? 0 : lineBreak + 1);
    const char* const last = output.data() + lastChar + 1;
    double seconds = 0;
    if (std::from_chars(first, last, seconds).ptr != last)
        Fail("a first run printed no time: " + output);
    return seconds;
}

// The throughput rounds: every run through the window and every drain, interleaved.
void MeasureThroughput(TfrmMain& form, const TBenchOptions& options)
{
    const auto rounds = static_cast<size_t>(options.Rounds);
    std::vector<TWindowRun> runs32(rounds), runs16(rounds), runs2(rounds), longRuns(rounds);
    std::vector<TDrain> drains32(rounds), ownDrains32(rounds), ownDrains2(rounds), ownLongDrains(rounds);
    const auto at = [](int round) { return static_cast<size_t>(round); };
    // The first step of the first round is the first run in the process.
    RunRounds(options.Rounds,
              {[&](int round) { runs32[at(round)] = RunThroughWindow(form, Bulk(BulkBytes), BulkBytes); },
               [&](int round) { ownDrains32[at(round)] = DrainInOwnProcess(Bulk(BulkBytes), BulkBytes); },
               [&](int round) {
                   Script(Bulk(BulkBytes));
                   drains32[at(round)] = PlainDrain(ToolPath(), L"unpack", BulkBytes);
                   drains32[at(round)].ToolCpuSeconds = ReportedToolCpuSeconds();
               },
               [&](int round) { runs16[at(round)] = RunThroughWindow(form, Bulk(HalfBulkBytes), HalfBulkBytes); },
               [&](int round) { runs2[at(round)] = RunThroughWindow(form, Bulk(SmallBulkBytes), SmallBulkBytes); },
               [&](int round) { ownDrains2[at(round)] = DrainInOwnProcess(Bulk(SmallBulkBytes), SmallBulkBytes); },
               [&](int round) { longRuns[at(round)] = RunThroughWindow(form, LongLine(), LongLineBytes); },
               [&](int round) { ownLongDrains[at(round)] = DrainInOwnProcess(LongLine(), LongLineBytes); }});
    std::vector<const TWindowRun*> checked;
    for (size_t round = 0; round < rounds; ++round)
        checked.insert(checked.end(), {&runs32[round], &runs16[round], &runs2[round], &longRuns[round]});
    CheckEveryByte(form, checked);

    const bool two = options.TwoCpus;
    TFigure ratio("throughput window / plain drain, 32 MB", "", TTarget::AtLeast(two ? 0.85 : 0.95));
    TFigure ratio2("throughput window / plain drain, 2 MB", "", TTarget::AtLeast(two ? 0.8 : 0.9));
    TFigure ratioInProcess("throughput window / drain in this process, 32 MB", "");
    TFigure ratioFaster("throughput window / the faster of the two drains, 32 MB", "");
    TFigure references("drain in its own process / in this process, 32 MB", "");
    TFigure seconds32("window, 32 MB", "s");
    TFigure ownSeconds("plain drain in its own process, 32 MB", "s");
    TFigure inProcessSeconds("plain drain in this process, 32 MB", "s");
    // The tool writes 4 KiB at a time into a pipe of 16 KiB: a drain that is back at the pipe at once
    // gets one write a read, and pays a round trip through Wine's server for each.
    TFigure ownKiBPerRead("KiB per read, plain drain in its own process, 32 MB", "KiB");
    TFigure inProcessKiBPerRead("KiB per read, plain drain in this process, 32 MB", "KiB");
    TFigure seconds16("window, 16 MB", "s");
    TFigure scaling("time 32 MB / 16 MB", "", TTarget::AtMost(2.5));
    TFigure seconds2("window, 2 MB", "s");
    TFigure ownSeconds2("plain drain in its own process, 2 MB", "s");
    TFigure paintDelay("exit line in the log to painted, 32 MB", "ms");
    TFigure paintDelay2("exit line in the log to painted, 2 MB", "ms");
    TFigure windowCpu("CPU per MB, Pellwick's process", "ms");
    TFigure plainCpu("CPU per MB, plain drain's process", "ms");
    TFigure cpuRatio("CPU Pellwick / plain drain, processes", "", TTarget::AtMost(two ? 1.8 : 1.5));
    TFigure toolCpu("CPU per MB, the tool (window path)", "ms");
    TFigure plainToolCpu("CPU per MB, the tool (plain drain)", "ms");
    TFigure serverCpu("CPU per MB, Wine's server (window path)", "ms");
    TFigure plainServerCpu("CPU per MB, Wine's server (plain drain)", "ms");
    TFigure inProcessServerCpu("CPU per MB, Wine's server (drain in this process)", "ms");
    TFigure allCpuRatio("CPU with tool and server, window / plain drain", "");
    TFigure messageWait("longest wait of a window message, 32 MB, start included", "ms", TTarget::AtMost(60, "ms"));
    TFigure laterSeconds("later runs, 32 MB (all rounds but the first)", "s");
    TFigure longRatio("throughput window / plain drain, a 20 MiB line", "");
    TFigure longSeconds("window, a 20 MiB line", "s");
    TFigure longPlainSeconds("plain drain, a 20 MiB line", "s");
    TFigure longWait("longest wait of a window message, a 20 MiB line", "ms", TTarget::AtMost(60, "ms"));
    const auto perMB = [](double seconds) { return seconds * 1000 / (static_cast<double>(BulkBytes) / MB); };
    bool everyCpuKnown = true;
    for (size_t round = 0; round < rounds; ++round) {
        const TWindowRun& run = runs32[round];
        const TDrain& own = ownDrains32[round];
        ratio.Add(own.Seconds / run.Seconds);
        ratio2.Add(ownDrains2[round].Seconds / runs2[round].Seconds);
        ratioInProcess.Add(drains32[round].Seconds / run.Seconds);
        ratioFaster.Add(std::min(own.Seconds, drains32[round].Seconds) / run.Seconds);
        references.Add(drains32[round].Seconds / own.Seconds);
        seconds32.Add(run.Seconds);
        ownSeconds.Add(own.Seconds);
        inProcessSeconds.Add(drains32[round].Seconds);
        ownKiBPerRead.Add(static_cast<double>(BulkBytes) / 1024 / static_cast<double>(own.Reads));
        inProcessKiBPerRead.Add(static_cast<double>(BulkBytes) / 1024 / static_cast<double>(drains32[round].Reads));
        seconds16.Add(runs16[round].Seconds);
        scaling.Add(run.Seconds / runs16[round].Seconds);
        seconds2.Add(runs2[round].Seconds);
        ownSeconds2.Add(ownDrains2[round].Seconds);
        paintDelay.Add(run.PaintDelaySeconds * 1000);
        paintDelay2.Add(runs2[round].PaintDelaySeconds * 1000);
        windowCpu.Add(perMB(run.CpuSeconds));
        plainCpu.Add(perMB(own.CpuSeconds));
        cpuRatio.Add(run.CpuSeconds / own.CpuSeconds);
        if (run.ToolCpuSeconds >= 0 && own.ToolCpuSeconds >= 0 && run.ServerCpuSeconds >= 0 &&
            own.ServerCpuSeconds >= 0 && drains32[round].ServerCpuSeconds >= 0) {
            toolCpu.Add(perMB(run.ToolCpuSeconds));
            plainToolCpu.Add(perMB(own.ToolCpuSeconds));
            serverCpu.Add(perMB(run.ServerCpuSeconds));
            plainServerCpu.Add(perMB(own.ServerCpuSeconds));
            inProcessServerCpu.Add(perMB(drains32[round].ServerCpuSeconds));
            allCpuRatio.Add((run.CpuSeconds + run.ToolCpuSeconds + run.ServerCpuSeconds) /
                            (own.CpuSeconds + own.ToolCpuSeconds + own.ServerCpuSeconds));
        } else {
            everyCpuKnown = false;
        }
        messageWait.Add(run.LongestMessageWaitMs);
        if (round > 0)
            laterSeconds.Add(run.Seconds);
        longRatio.Add(ownLongDrains[round].Seconds / longRuns[round].Seconds);
        longSeconds.Add(longRuns[round].Seconds);
        longPlainSeconds.Add(ownLongDrains[round].Seconds);
        longWait.Add(longRuns[round].LongestMessageWaitMs);
    }
    ratio.Print(true);
    ratio2.Print(true);
    ratioInProcess.Print();
    ratioFaster.Print();
    references.Print(true);
    seconds32.Print();
    ownSeconds.Print(true);
    inProcessSeconds.Print(true);
    ownKiBPerRead.Print(true);
    inProcessKiBPerRead.Print(true);
    seconds16.Print();
    scaling.Print();
    seconds2.Print();
    ownSeconds2.Print();
    paintDelay.Print();
    paintDelay2.Print();
    windowCpu.Print();
    plainCpu.Print(true);
    cpuRatio.Print();
    if (everyCpuKnown) {
        toolCpu.Print();
        plainToolCpu.Print(true);
        serverCpu.Print();
        plainServerCpu.Print();
        inProcessServerCpu.Print();
        allCpuRatio.Print(true);
    } else {
        std::printf("the tool's or Wine's server's CPU time is unknown (scripts/bench sets PELLWICK_WINESERVER_PID)\n");
    }
    messageWait.Print(true);
    longRatio.Print(true);
    longSeconds.Print();
    longPlainSeconds.Print();
    longWait.Print();
    if (rounds > 1) {
        // A single first run lies above the later runs' upper quartile one time in four by chance
        // alone; the median of seven, each in a process of its own, one time in fourteen. Within the
        // later runs' spread counts as no slower: their own median lies there too.
        laterSeconds.Print();
        TFigure firstSeconds("first run in a process, 32 MB", "s", TTarget::AtMost(laterSeconds.Quantile(0.75), "s"),
                             "processes");
        firstSeconds.Add(runs32.front().Seconds);
        const std::wstring self = ProgramFolder() + L"WindowThroughput.exe";
        for (int process = 0; process < FirstRunProcesses; ++process)
            firstSeconds.Add(SecondsPrinted(OutputOf(self, L"--first-run")));
        firstSeconds.Print(true);
    }
}

// What only the CPUs free measure: a modal loop's effect on the tool, the memory, F3 and the size.
void MeasureBesidesThroughput(TfrmMain& form, double committedAtStart)
{
    const std::wstring report = TempFolder() + L"pellwick-bench-writes.txt";
    TFigure toolWait("longest wait of the tool on a write, 3 s modal loop", "ms", TTarget::AtMost(100, "ms"));
    for (int round = 0; round < ModalRounds; ++round)
        toolWait.Add(ToolsLongestWriteMs(form, report));
    toolWait.Print();
    DeleteFileW(report.c_str());

    // The longest log of the benchmark's runs: 32 MB.
    const auto longestLog = static_cast<double>(BulkBytes);
    std::printf("peak memory: %.2f MiB committed per million characters of the log (%.1f MiB over %.0f characters)\n",
                (CommittedMiB(true) - committedAtStart) / (longestLog / 1e6), CommittedMiB(true) - committedAtStart,
                longestLog);

    FindAgainSeconds(form).Print();
    PrintFullLogAutomation(form, FindRounds);
    PrintSaveWait(form);

    const std::wstring folder = ProgramFolder();
    const std::wstring exe = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2) + 1) + L"Pellwick.exe";
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(exe.c_str(), GetFileExInfoStandard, &attributes);
    std::printf("Pellwick.exe: %lu bytes; target <= 1 MiB: %s\n", attributes.nFileSizeLow,
                attributes.nFileSizeLow <= MiB ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    const std::wstring input = TempFolder() + L"pellwick-bench.v5";
    if (argc == 2 && std::string_view(argv[1]) == "--first-run")
        return FirstRunOnly(input);
    if (IsBoundedOutputRun(argc, argv))
        return BoundedOutputRun(argv[1], input);
    if (argc == 2 && std::string_view(argv[1]) == "--full-log") {
        TfrmMain& form = OpenForm(input);
        FindAgainSeconds(form).Print();
        PrintFullLogAutomation(form, FindRounds);
        DeleteFileW(input.c_str());
        Application().DestroyForms();
        return 0;
    }
    const TBenchOptions options = ParseOptions(argc, argv);
    std::printf("Through the window: %d rounds%s\n", options.Rounds,
                options.TwoCpus ? ", pinned to two CPUs" : ", the CPUs free");
    TfrmMain& form = OpenForm(input);
    const double committedAtStart = CommittedMiB(false);

    MeasureThroughput(form, options);
    if (!options.TwoCpus) {
        MeasureBesidesThroughput(form, committedAtStart);
        PrintBoundedOutput(std::min(options.Rounds, 3));
    }

    DeleteFileW(input.c_str());
    Application().DestroyForms();
    return 0;
}
