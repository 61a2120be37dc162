// The whole path through the window: the scripted tool writes 100-byte lines, or one line of 20 MiB,
// into Pellwick's log. In interleaved rounds, prints the median, quartiles and range of: the window's
// throughput against a plain drain of the same output, each side's CPU time per MB, the time of 16
// and 32 MB, the longest wait of a message sent to the window during a run, its start included, and
// the first run in a process (this one's, and that of each of a few processes that it starts with
// --first-run) beside the later ones. Then the longest wait of the tool on a write while a modal
// loop is open for 3 s, the peak memory per million characters of the log, the time of F3 over a
// full log, the longest wait of the window while a full log is saved during a run, and the size of
// Pellwick.exe.
#include "BenchSupport.h"
#include "ResponsivenessProbe.h"
#include "SaveWait.h"
#include "frm_Main.h"
#include "u_ProgramFolder.h"
#include "vcl_Application.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ModalRounds = 3;
// Processes started for their first run alone, besides this one.
constexpr int FirstRunProcesses = 6;
constexpr int FindRounds = 5;
constexpr long long MiB = 1024LL * 1024;
constexpr double MB = 1e6;
// Whole lines of 100 bytes, so that the log holds exactly what the tool wrote.
constexpr long long BulkBytes = 32 * MiB / 100 * 100;
constexpr long long HalfBulkBytes = 16 * MiB / 100 * 100;
// One line of 20 MiB, in writes of 4 KiB, and its line break.
constexpr int LongLineWrites = 5120;
constexpr long long LongLineBytes = LongLineWrites * 4096LL + 2;
const wchar_t ModalCaption[] = L"Pellwick benchmark: a modal loop";

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void Script(const std::wstring& steps)
{
    SetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", steps.c_str());
}

std::wstring Bulk(long long bytes)
{
    return L"bulk:" + std::to_wstring(bytes) + L":100";
}

std::wstring LongLine()
{
    return L"repeat:" + std::to_wstring(LongLineWrites) + L":" + std::wstring(4096, L'x') + L"\nout:\\r\\n";
}

struct TWindowRun {
    double Seconds = 0;
    double CpuSeconds = 0;
    double LongestMessageWaitMs = 0;
    long long Bytes = 0;
    size_t LogLength = 0;
};

TWindowRun RunThroughWindow(TfrmMain& form, const std::wstring& script, long long bytes)
{
    Script(script);
    TWindowRun run{};
    run.Bytes = bytes;
    {
        TResponsivenessProbe probe(form.Handle());
        const double cpuAtStart = ProcessCpuSeconds();
        const auto start = Clock::now();
        SendMessageW(form.btnRun.Handle(), BM_CLICK, 0, 0);
        run.Seconds = Seconds(start);
        run.CpuSeconds = ProcessCpuSeconds() - cpuAtStart;
        run.LongestMessageWaitMs = probe.LongestMs();
    }
    // The log counts each line break as CR LF, as the tool wrote it.
    run.LogLength = static_cast<size_t>(GetWindowTextLengthW(form.mmoLog.Handle()));
    return run;
}

// Every run's log holds the tool's bytes and what a run of no output holds: the echo and exit lines.
void CheckEveryByte(TfrmMain& form, const std::vector<const TWindowRun*>& runs)
{
    const TWindowRun empty = RunThroughWindow(form, L"", 0);
    for (const TWindowRun* run : runs)
        if (run->LogLength != empty.LogLength + static_cast<size_t>(run->Bytes))
            Fail("the log holds " + std::to_string(run->LogLength) + " characters, not the " +
                 std::to_string(empty.LogLength + static_cast<size_t>(run->Bytes)) + " of the tool's " +
                 std::to_string(run->Bytes) + " bytes and the echo and exit lines");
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
    log.Clear();
    std::wstring chunk;
    for (int line = 0; line < 10'000; ++line) {
        const std::wstring text = L"Wrote component " + std::to_wstring(line) + L".bin into the unpacked folder";
        chunk += text + std::wstring(98 - text.size(), L'.') + L"\r\n";
    }
    while (static_cast<size_t>(GetWindowTextLengthW(log.Handle())) + chunk.size() + 100 <= 100'000'000)
        log.Append(chunk);
    log.Append(L"the needle");
    const auto pressF3 = [&log] {
        log.Select({}, {});
        SendMessageW(log.Handle(), WM_KEYDOWN, VK_F3, 1);
        if (log.SelectedText() != L"Needle" && log.SelectedText() != L"needle")
            Fail("F3 did not find the match at the end of the log");
    };
    SendMessageW(log.Handle(), WM_KEYDOWN, VK_F3, 1); // with no search yet, F3 opens the Find dialog
    const HWND dialog = FindWindowW(L"#32770", L"Find");
    if (!dialog)
        Fail("F3 opened no Find dialog");
    SetDlgItemTextW(dialog, 0x480, L"Needle"); // the dialog's "Find what"
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
    TFigure seconds("F3 over a full log of 100 M characters", "s", TTarget::AtMost(0.5, "s"));
    for (int round = 0; round < FindRounds; ++round) {
        const auto start = Clock::now();
        pressF3();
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

std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

// The main window, shown, with an Unpack request of an empty input file into the temporary folder.
TfrmMain& OpenForm(const std::wstring& input)
{
    CloseHandle(CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Application().Initialize();
    TfrmMain& form = Application().CreateForm<TfrmMain>();
    form.Show();
    Application().ProcessMessages();
    SetWindowTextW(form.edtOpenFileUnpack.InputHandle(), input.c_str());
    SetWindowTextW(form.diredtUnpack.InputHandle(), TempFolder().c_str());
    return form;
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

} // namespace

int main(int argc, char** argv)
{
    const std::wstring input = TempFolder() + L"pellwick-bench.v5";
    if (argc == 2 && std::string_view(argv[1]) == "--first-run")
        return FirstRunOnly(input);
    const TBenchOptions options = ParseOptions(argc, argv);
    std::printf("Through the window: %d rounds%s\n", options.Rounds,
                options.TwoCpus ? ", pinned to two CPUs (taskset -c 0,1)" : ", the CPUs free");
    TfrmMain& form = OpenForm(input);
    const double committedAtStart = CommittedMiB(false);
    const std::wstring report = TempFolder() + L"pellwick-bench-writes.txt";
    const std::wstring tool = ProgramFolder() + L"PellwickPy\\PellwickPy.exe";

    const auto rounds = static_cast<size_t>(options.Rounds);
    std::vector<TWindowRun> runs32(rounds), runs16(rounds), longRuns(rounds);
    std::vector<TDrain> drains32(rounds), longDrains(rounds);
    // The first step of the first round is the first run in the process.
    RunRounds(options.Rounds,
              {[&](int round) { runs32[static_cast<size_t>(round)] = RunThroughWindow(form, Bulk(BulkBytes), BulkBytes); },
               [&](int round) {
                   Script(Bulk(BulkBytes));
                   drains32[static_cast<size_t>(round)] = PlainDrain(tool, L"unpack", BulkBytes);
               },
               [&](int round) {
                   runs16[static_cast<size_t>(round)] = RunThroughWindow(form, Bulk(HalfBulkBytes), HalfBulkBytes);
               },
               [&](int round) { longRuns[static_cast<size_t>(round)] = RunThroughWindow(form, LongLine(), LongLineBytes); },
               [&](int round) {
                   Script(LongLine());
                   longDrains[static_cast<size_t>(round)] = PlainDrain(tool, L"unpack", LongLineBytes);
               }});
    std::vector<const TWindowRun*> checked;
    for (size_t round = 0; round < rounds; ++round)
        checked.insert(checked.end(), {&runs32[round], &runs16[round], &longRuns[round]});
    CheckEveryByte(form, checked);

    TFigure ratio("throughput window / plain drain, 32 MB", "",
                  options.TwoCpus ? TTarget::AtLeast(0.7) : TTarget::AtLeast(0.85));
    TFigure seconds32("window, 32 MB", "s");
    TFigure plainSeconds("plain drain, 32 MB", "s");
    TFigure seconds16("window, 16 MB", "s");
    TFigure scaling("time 32 MB / 16 MB", "", TTarget::AtMost(2.5));
    TFigure windowCpu("CPU per MB, Pellwick's process", "ms");
    TFigure plainCpu("CPU per MB, plain drain's process", "ms");
    TFigure cpuRatio("CPU Pellwick / plain drain", "", TTarget::AtMost(2));
    TFigure messageWait("longest wait of a window message, 32 MB, start included", "ms", TTarget::AtMost(60, "ms"));
    TFigure laterSeconds("later runs, 32 MB (all rounds but the first)", "s");
    TFigure longRatio("throughput window / plain drain, a 20 MiB line", "");
    TFigure longSeconds("window, a 20 MiB line", "s");
    TFigure longPlainSeconds("plain drain, a 20 MiB line", "s");
    TFigure longWait("longest wait of a window message, a 20 MiB line", "ms", TTarget::AtMost(60, "ms"));
    for (size_t round = 0; round < rounds; ++round) {
        const TWindowRun& run = runs32[round];
        ratio.Add(drains32[round].Seconds / run.Seconds);
        seconds32.Add(run.Seconds);
        plainSeconds.Add(drains32[round].Seconds);
        seconds16.Add(runs16[round].Seconds);
        scaling.Add(run.Seconds / runs16[round].Seconds);
        windowCpu.Add(run.CpuSeconds * 1000 / (static_cast<double>(BulkBytes) / MB));
        plainCpu.Add(drains32[round].CpuSeconds * 1000 / (static_cast<double>(BulkBytes) / MB));
        cpuRatio.Add(run.CpuSeconds / drains32[round].CpuSeconds);
        messageWait.Add(run.LongestMessageWaitMs);
        if (round > 0)
            laterSeconds.Add(run.Seconds);
        longRatio.Add(longDrains[round].Seconds / longRuns[round].Seconds);
        longSeconds.Add(longRuns[round].Seconds);
        longPlainSeconds.Add(longDrains[round].Seconds);
        longWait.Add(longRuns[round].LongestMessageWaitMs);
    }
    ratio.Print(true);
    seconds32.Print();
    plainSeconds.Print();
    seconds16.Print();
    scaling.Print();
    windowCpu.Print();
    plainCpu.Print();
    cpuRatio.Print();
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
    if (options.TwoCpus) {
        Application().DestroyForms();
        DeleteFileW(input.c_str());
        return 0;
    }

    TFigure toolWait("longest wait of the tool on a write, 3 s modal loop", "ms", TTarget::AtMost(100, "ms"));
    for (int round = 0; round < ModalRounds; ++round)
        toolWait.Add(ToolsLongestWriteMs(form, report));
    toolWait.Print();

    const size_t longestLog = runs32.front().LogLength;
    std::printf("peak memory: %.2f MiB committed per million characters of the log (%.1f MiB over %zu characters)\n",
                (CommittedMiB(true) - committedAtStart) / (static_cast<double>(longestLog) / 1e6),
                CommittedMiB(true) - committedAtStart, longestLog);

    FindAgainSeconds(form).Print();
    PrintSaveWait(form);

    const std::wstring folder = ProgramFolder();
    const std::wstring exe = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2) + 1) + L"Pellwick.exe";
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(exe.c_str(), GetFileExInfoStandard, &attributes);
    std::printf("Pellwick.exe: %lu bytes; target <= 1 MiB: %s\n", attributes.nFileSizeLow,
                attributes.nFileSizeLow <= MiB ? "met" : "MISSED");

    DeleteFileW(input.c_str());
    DeleteFileW(report.c_str());
    Application().DestroyForms();
    return 0;
}
