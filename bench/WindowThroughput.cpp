// The whole path through the window: the scripted tool writes 100-byte lines into Pellwick's log.
// Prints the time of each volume, the time of the runner alone on the same output, the longest
// wait of a message sent to the window during the run, the peak memory and the size of Pellwick.exe.
#include "frm_Main.h"
#include "vcl_Application.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::wstring ProgramFolder()
{
    const std::wstring exe = Application().ExeName();
    return exe.substr(0, exe.find_last_of(L'\\') + 1);
}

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
          })
    {
    }
    ~TResponsivenessProbe()
    {
        FStop = true;
        FThread.join();
    }
    double LongestMs() const { return FLongestMs; }

private:
    std::atomic<bool> FStop{false};
    std::atomic<double> FLongestMs{0};
    std::thread FThread;
};

double RunnerAlone(const std::wstring& tool, const std::wstring& params)
{
    auto runner = TConsoleAppRunner::Create(true, [](TConsoleAppRunner&, const std::wstring&) {}, {});
    const auto start = Clock::now();
    runner->Run(tool, params, ProgramFolder());
    return Seconds(start);
}

} // namespace

int main()
{
    Application().Initialize();
    TfrmMain& form = Application().CreateForm<TfrmMain>();
    form.Show();
    Application().ProcessMessages();

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring input = std::wstring(temp) + L"pellwick-bench.v5";
    CloseHandle(CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    SetWindowTextW(form.edtOpenFileUnpack.InputHandle(), input.c_str());
    SetWindowTextW(form.diredtUnpack.InputHandle(), temp);
    const std::wstring tool = ProgramFolder() + L"PellwickPy\\PellwickPy.exe";

    double secondsOf16 = 0;
    for (const int megabytes : {8, 16, 32}) {
        const std::wstring script = L"bulk:" + std::to_wstring(megabytes * 1024LL * 1024) + L":100";
        SetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", script.c_str());
        double seconds = 0;
        double longestWaitMs = 0;
        {
            TResponsivenessProbe probe(form.Handle());
            const auto start = Clock::now();
            SendMessageW(form.btnRun.Handle(), BM_CLICK, 0, 0);
            seconds = Seconds(start);
            longestWaitMs = probe.LongestMs();
        }
        const auto logLength = static_cast<size_t>(GetWindowTextLengthW(form.mmoLog.Handle()));
        const double alone = RunnerAlone(tool, L"unpack");
        std::printf("%2d MB: window %.2f s (%.3f s/MB), runner alone %.2f s, window/runner %.2f (target <= 2), "
                    "log %zu characters, longest wait of a window message %.0f ms (target <= 150)\n",
                    megabytes, seconds, seconds / megabytes, alone, seconds / alone, logLength, longestWaitMs);
        if (megabytes == 16)
            secondsOf16 = seconds;
        if (megabytes == 32)
            std::printf("32 MB / 16 MB time: %.2f (target <= 2.5)\n", seconds / secondsOf16);
    }

    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    std::printf("peak memory: working set %.1f MiB, committed %.1f MiB\n",
                static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0),
                static_cast<double>(memory.PeakPagefileUsage) / (1024.0 * 1024.0));

    const std::wstring folder = ProgramFolder();
    const std::wstring exe = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2) + 1) + L"Pellwick.exe";
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(exe.c_str(), GetFileExInfoStandard, &attributes);
    std::printf("Pellwick.exe: %lu bytes (target <= 1 MiB)\n", attributes.nFileSizeLow);

    DeleteFileW(input.c_str());
    Application().DestroyForms();
    return 0;
}
