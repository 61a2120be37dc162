#include "SaveWait.h"

#include "ResponsivenessProbe.h"
#include "WindowBench.h"
#include "vcl_Application.h"

#include <windows.h>

#include <memory>
#include <string>

namespace {

constexpr int SaveRounds = 3;
// Lines of 100 bytes that fill the log of 100 M characters but for the room of the slow lines after
// them, which go on coming into the log while it is saved.
constexpr long long BulkBytes = 99'900'000;
constexpr int SlowLines = 250;

struct TSaveRound {
    TfrmMain* Form = nullptr;
    std::wstring Path;
    std::unique_ptr<TResponsivenessProbe> Probe;
    bool Started = false;
    Clock::time_point Start;
    size_t SavedLength = 0;
    double LongestWaitMs = 0;
    double Seconds = 0;
    bool Ended = false;
};

TSaveRound Round;

// On the window's thread, inside the run: starts the save once the log is full, and takes the
// figures once it has ended.
void CALLBACK WatchTheSave(HWND, UINT, UINT_PTR timer, DWORD)
{
    TMemo& log = Round.Form->mmoLog;
    const auto length = static_cast<size_t>(GetWindowTextLengthW(log.Handle()));
    if (!Round.Probe) {
        if (length >= static_cast<size_t>(BulkBytes))
            Round.Probe = std::make_unique<TResponsivenessProbe>(Round.Form->Handle());
        return;
    }
    // Once the probe is measuring, as a user confirming the save.
    if (!Round.Started) {
        if (Round.Probe->Served() == 0)
            return;
        Round.Started = true;
        Round.Start = Clock::now();
        Round.SavedLength = length;
        log.SaveTo(Round.Path);
        return;
    }
    if (log.Saving())
        return;
    KillTimer(nullptr, timer);
    Round.Seconds = Seconds(Round.Start);
    Round.LongestWaitMs = Round.Probe->LongestMs();
    Round.Probe.reset();
    Round.Ended = true;
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return -1;
    return static_cast<long long>(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
}

} // namespace

void PrintSaveWait(TfrmMain& form)
{
    const std::wstring path = TempFolder() + L"pellwick-bench-save.txt";
    TFigure wait("longest wait of a window message, a full log's save", "ms", TTarget::AtMost(100, "ms"));
    TFigure seconds("a full log's save during a run", "s");
    static_assert(BulkBytes + SlowLines * 100LL + 1000 < 100'000'000, "the slow lines fit in the log");
    for (int round = 0; round < SaveRounds; ++round) {
        Round = TSaveRound{};
        Round.Form = &form;
        Round.Path = path;
        Script(Bulk(BulkBytes) + L"\nevery:" + std::to_wstring(SlowLines) + L":20:" + std::wstring(98, L'w') +
               L"\\r\\n");
        SetTimer(nullptr, 0, 20, WatchTheSave);
        SendMessageW(form.btnRun.Handle(), BM_CLICK, 0, 0);
        for (int waited = 0; !Round.Ended && waited < 60'000; waited += 10) {
            Application().ProcessMessages();
            Sleep(10);
        }
        if (!Round.Ended)
            Fail("the save of a full log did not end within a minute of the run's end");
        // The log's text is ASCII here: a byte a character, CR LF as in the log.
        if (FileSize(path) != static_cast<long long>(Round.SavedLength))
            Fail("the saved log holds " + std::to_string(FileSize(path)) + " bytes, not the " +
                 std::to_string(Round.SavedLength) + " characters that the log held");
        wait.Add(Round.LongestWaitMs);
        seconds.Add(Round.Seconds);
    }
    DeleteFileW(path.c_str());
    form.mmoLog.Clear();
    wait.Print(true);
    seconds.Print();
}
