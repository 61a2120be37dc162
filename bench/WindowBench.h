#pragma once

// What the window benchmark's parts share: the scripted tool's steps, the main window, and a run
// through it as the user sees it, from the click on Run to the exit line painted on the screen.
#include "BenchSupport.h"
#include "frm_Main.h"

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

constexpr long long MiB = 1024LL * 1024;
constexpr double MB = 1e6;

double Seconds(Clock::time_point since);
std::wstring TempFolder();
// The scripted stand-in for the packer tool, in the PellwickPy folder beside the benchmark.
std::wstring ToolPath();

// The steps of the tool's next run (see tests/child/ScriptedChild.cpp); a last one reports the tool's
// CPU time.
void Script(const std::wstring& steps);
// The CPU time that the tool of the last run reported, or negative.
double ReportedToolCpuSeconds();
// bytes in lines of 100 bytes, written 4 KiB at a time.
std::wstring Bulk(long long bytes);

struct TWindowRun {
    // From the click on Run to the moment the screen first shows the log as it stays after the run:
    // the exit line painted.
    double Seconds = 0;
    // From the return of the click, when the exit line is in the log's text, to its being painted.
    double PaintDelaySeconds = 0;
    double CpuSeconds = 0;       // of Pellwick's process, until the click returned
    double ToolCpuSeconds = 0;   // of the tool, as it reported it; negative when it did not
    double ServerCpuSeconds = 0; // of Wine's server, until the click returned; negative where unknown
    double LongestMessageWaitMs = 0;
    long long Bytes = 0;
    size_t LogLength = 0;
};

// One run of the tool, with the script, through the window: bytes is what the tool writes.
TWindowRun RunThroughWindow(TfrmMain& form, const std::wstring& script, long long bytes);

// The tool, with the script, drained by a plain loop in a process of its own (OwnProcessDrain).
TDrain DrainInOwnProcess(const std::wstring& script, long long bytes);

// Every run's log held the tool's bytes and what a run of no output holds: the echo and exit lines.
void CheckEveryByte(TfrmMain& form, const std::vector<const TWindowRun*>& runs);

// Empties the log, then fills it with 100-character lines of a tool's output to within 100 characters
// of its capacity.
void FillLog(TMemo& log);

// The main window, shown, with an Unpack request of the (empty) input file into the temporary folder.
TfrmMain& OpenForm(const std::wstring& input);
