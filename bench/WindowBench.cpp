#include "WindowBench.h"

#include "ResponsivenessProbe.h"
#include "ScreenPixels.h"
#include "u_ProgramFolder.h"
#include "vcl_Application.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Past the log's redraw delay of 50 ms, a picture that the screen still shows is the one it keeps.
constexpr std::chrono::milliseconds Settle{150};

// Serves the window's messages from "from" until the log's picture on the screen has stayed the same
// past the redraw delay, and gives when the screen first showed that picture.
Clock::time_point FirstShownAsItStays(HWND log, Clock::time_point from)
{
    std::vector<std::uint32_t> shown;
    Clock::time_point since = from;
    for (;;) {
        const auto at = Clock::now();
        std::vector<std::uint32_t> now = ScreenPixels(log);
        if (now != shown) {
            shown = std::move(now);
            since = at;
        }
        if (at - from > Settle)
            return since;
        Application().ProcessMessages();
        Sleep(1);
    }
}

} // namespace

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

std::wstring ToolPath()
{
    return ProgramFolder() + L"PellwickPy\\PellwickPy.exe";
}

std::wstring ToolCpuReport()
{
    return TempFolder() + L"pellwick-bench-tool-cpu.txt";
}

void Script(const std::wstring& steps)
{
    const std::wstring last = L"cputime:" + ToolCpuReport();
    SetEnvironmentVariableW(L"PELLWICK_TOOL_SCRIPT", (steps.empty() ? last : steps + L"\n" + last).c_str());
}

double ReportedToolCpuSeconds()
{
    const std::wstring report = ToolCpuReport();
    double microseconds = -1;
    {
        std::ifstream file{std::filesystem::path(report)};
        if (!(file >> microseconds))
            microseconds = -1;
    }
    DeleteFileW(report.c_str());
    return microseconds < 0 ? -1 : microseconds / 1e6;
}

TDrain DrainInOwnProcess(const std::wstring& script, long long bytes)
{
    Script(script);
    TDrain drain = OwnProcessDrain(ToolPath(), L"unpack", bytes);
    drain.ToolCpuSeconds = ReportedToolCpuSeconds();
    return drain;
}

std::wstring Bulk(long long bytes)
{
    return L"bulk:" + std::to_wstring(bytes) + L":100";
}

TWindowRun RunThroughWindow(TfrmMain& form, const std::wstring& script, long long bytes)
{
    Script(script);
    TWindowRun run{};
    run.Bytes = bytes;
    {
        TResponsivenessProbe probe(form.Handle());
        const double cpuAtStart = ProcessCpuSeconds();
        const double serverAtStart = ServerCpuSeconds();
        const auto start = Clock::now();
        SendMessageW(form.btnRun.Handle(), BM_CLICK, 0, 0);
        const auto returned = Clock::now();
        run.CpuSeconds = ProcessCpuSeconds() - cpuAtStart;
        run.ServerCpuSeconds = serverAtStart < 0 ? -1 : ServerCpuSeconds() - serverAtStart;
        const auto painted = FirstShownAsItStays(form.mmoLog.Handle(), returned);
        run.Seconds = std::chrono::duration<double>(painted - start).count();
        run.PaintDelaySeconds = std::chrono::duration<double>(painted - returned).count();
        run.ToolCpuSeconds = ReportedToolCpuSeconds();
        run.LongestMessageWaitMs = probe.LongestMs();
    }
    // The log counts each line break as CR LF, as the tool wrote it.
    run.LogLength = static_cast<size_t>(GetWindowTextLengthW(form.mmoLog.Handle()));
    return run;
}

void CheckEveryByte(TfrmMain& form, const std::vector<const TWindowRun*>& runs)
{
    const TWindowRun empty = RunThroughWindow(form, L"", 0);
    for (const TWindowRun* run : runs)
        if (run->LogLength != empty.LogLength + static_cast<size_t>(run->Bytes))
            Fail("the log holds " + std::to_string(run->LogLength) + " characters, not the " +
                 std::to_string(empty.LogLength + static_cast<size_t>(run->Bytes)) + " of the tool's " +
                 std::to_string(run->Bytes) + " bytes and the echo and exit lines");
}

void FillLog(TMemo& log)
{
    log.Clear();
    std::wstring chunk;
    for (int line = 0; line < 10'000; ++line) {
        const std::wstring text = L"Wrote component " + std::to_wstring(line) + L".bin into the unpacked folder";
        chunk += text + std::wstring(98 - text.size(), L'.') + L"\r\n";
    }
    while (static_cast<size_t>(GetWindowTextLengthW(log.Handle())) + chunk.size() + 100 <= 100'000'000)
        log.Append(chunk);
}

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
