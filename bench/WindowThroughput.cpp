// The whole path through the window: the scripted tool writes 100-byte lines into Pellwick's log.
// In rounds, prints the median and range of: the window's throughput against a plain drain of the
// same output, the time of 16 and 32 MB, the longest wait of a message sent to the window during a
// run, and the longest wait of the tool on a write while a modal loop is open for 3 s. Then the peak
// memory per million characters of the log, the time of F3 over a full log, and the size of
// Pellwick.exe.
#include "BenchSupport.h"
#include "frm_Main.h"
#include "vcl_Application.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 5;
constexpr int ModalRounds = 3;
constexpr long long MiB = 1024LL * 1024;
const wchar_t ModalCaption[] = L"Pellwick benchmark: a modal loop";

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Sends an empty message to the window again and again from another thread, and keeps the longest
// time one took to be served.
class TResponsivenessProbe {
public:
    explicit TResponsivenessProbe(HWND window)
        : FThread([this, window] {
              while (!FStop) {
                  const auto sent = Clock::now();
                  DWORD_PTR result = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
                  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                  FLongestMs = std::max(FLongestMs.load(), ms);
                  Sleep(5);
              }
              FDone = true;
          })
    {
    }
    ~TResponsivenessProbe()
    {
        // The probe's last message waits for this thread to serve it.
        FStop = true;
        while (!FDone) {
            Application().ProcessMessages();
            Sleep(1);
        }
        FThread.join();
    }
    double LongestMs() const { return FLongestMs; }

private:
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<double> FLongestMs{0};
    std::thread FThread;
};

void Script(const std::wstring& steps)
{
    SetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", steps.c_str());
}

std::wstring Bulk(long long bytes)
{
    return L"bulk:" + std::to_wstring(bytes) + L":100";
}

struct TWindowRun {
    double Seconds;
    double LongestMessageWaitMs;
    size_t LogLength;
};

TWindowRun RunThroughWindow(TfrmMain& form, long long bytes)
{
    Script(Bulk(bytes));
    TWindowRun run{};
    {
        TResponsivenessProbe probe(form.Handle());
        const auto start = Clock::now();
        SendMessageW(form.btnRun.Handle(), BM_CLICK, 0, 0);
        run.Seconds = Seconds(start);
        run.LongestMessageWaitMs = probe.LongestMs();
    }
    // The log counts each line break as CR LF, as the tool wrote it.
    run.LogLength = static_cast<size_t>(GetWindowTextLengthW(form.mmoLog.Handle()));
    if (run.LogLength < static_cast<size_t>(bytes))
        Fail("the log holds " + std::to_string(run.LogLength) + " characters of " + std::to_string(bytes));
    return run;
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
    TFigure seconds("F3 over a full log of 100 M characters", "s", "< 0.5 s");
    for (int round = 0; round < Rounds; ++round) {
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

} // namespace

int main()
{
    Application().Initialize();
    TfrmMain& form = Application().CreateForm<TfrmMain>();
    form.Show();
    Application().ProcessMessages();
    const double committedAtStart = CommittedMiB(false);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring input = std::wstring(temp) + L"pellwick-bench.v5";
    const std::wstring report = std::wstring(temp) + L"pellwick-bench-writes.txt";
    CloseHandle(CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    SetWindowTextW(form.edtOpenFileUnpack.InputHandle(), input.c_str());
    SetWindowTextW(form.diredtUnpack.InputHandle(), temp);
    const std::wstring tool = ProgramFolder() + L"PellwickPy\\PellwickPy.exe";

    TFigure ratio("throughput window / plain drain, 32 MB", "", ">= 0.8");
    TFigure seconds16("window, 16 MB", "s");
    TFigure seconds32("window, 32 MB", "s");
    TFigure plainSeconds("plain drain, 32 MB", "s");
    TFigure scaling("time 32 MB / 16 MB", "", "<= 2.5");
    TFigure messageWait("longest wait of a window message, 32 MB", "ms", "<= 150 ms");
    size_t longestLog = 0;
    for (int round = 0; round < Rounds; ++round) {
        const TWindowRun run16 = RunThroughWindow(form, 16 * MiB);
        const TWindowRun run32 = RunThroughWindow(form, 32 * MiB);
        Script(Bulk(32 * MiB));
        const double plain = PlainDrainSeconds(tool, L"unpack", 32 * MiB);
        ratio.Add(plain / run32.Seconds);
        seconds16.Add(run16.Seconds);
        seconds32.Add(run32.Seconds);
        plainSeconds.Add(plain);
        scaling.Add(run32.Seconds / run16.Seconds);
        messageWait.Add(run32.LongestMessageWaitMs);
        longestLog = std::max(longestLog, run32.LogLength);
    }
    ratio.Print();
    seconds16.Print();
    seconds32.Print();
    plainSeconds.Print();
    scaling.Print();
    messageWait.Print();

    TFigure toolWait("longest wait of the tool on a write, 3 s modal loop", "ms", "<= 100 ms");
    for (int round = 0; round < ModalRounds; ++round)
        toolWait.Add(ToolsLongestWriteMs(form, report));
    toolWait.Print();

    std::printf("peak memory: %.2f MiB committed per million characters of the log (%.1f MiB over %zu characters)\n",
                (CommittedMiB(true) - committedAtStart) / (static_cast<double>(longestLog) / 1e6),
                CommittedMiB(true) - committedAtStart, longestLog);

    FindAgainSeconds(form).Print();

    const std::wstring folder = ProgramFolder();
    const std::wstring exe = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2) + 1) + L"Pellwick.exe";
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(exe.c_str(), GetFileExInfoStandard, &attributes);
    std::printf("Pellwick.exe: %lu bytes (target <= 1 MiB)\n", attributes.nFileSizeLow);

    DeleteFileW(input.c_str());
    DeleteFileW(report.c_str());
    Application().DestroyForms();
    return 0;
}
