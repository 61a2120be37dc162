// A client asks from a thread of its own, as screen readers do; each call is carried to the window's
// thread, which serves the client, and a probe that sends the window an empty message every
// millisecond, while this benchmark's own thread goes on taking messages.
#include "FullLogAutomation.h"

#include "BenchSupport.h"
#include "WindowBench.h"
#include "frm_Main.h"
#include "vcl_Application.h"
#include "vcl_UiAutomation.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct TTimedCall {
    double CallMs = 0;
    double LongestWaitMs = 0;
    double PasteMs = 0;
    double PasteLongestWaitMs = 0;
};

// Runs call on another thread, timed, while a probe measures how long the window answers nothing.
TTimedCall Timed(HWND window, const std::function<void()>& call)
{
    TTimedCall timed;
    std::atomic<bool> called = false;
    std::atomic<bool> probed = false;
    std::atomic<double> longest = 0;
    std::thread probe([&] {
        while (!called) {
            const auto sent = Clock::now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            longest = std::max(longest.load(), MsSince(sent));
            Sleep(1);
        }
        probed = true;
    });
    std::thread client([&] {
        const auto start = Clock::now();
        call();
        timed.CallMs = MsSince(start);
        called = true;
    });
    while (!probed) {
        Application().ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    client.join();
    probe.join();
    timed.LongestWaitMs = longest;
    return timed;
}

// The characters the clipboard's text holds; none while it holds none.
size_t ClipboardLength()
{
    size_t length = 0;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT))
            length = GlobalSize(data) / sizeof(wchar_t) - 1;
        CloseClipboard();
    }
    return length;
}

// Ctrl+C of the whole log, pressed in the log, timed until the clipboard holds its text, while a
// probe measures how long the window answers nothing.
TTimedCall CopyTimed(TfrmMain& form, size_t length)
{
    TMemo& log = form.mmoLog;
    log.Select({}, log.Model().End());
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    TTimedCall timed;
    std::atomic<bool> copied = false;
    std::atomic<bool> probed = false;
    std::atomic<double> longest = 0;
    std::thread probe([&] {
        while (!copied) {
            const auto sent = Clock::now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(form.Handle(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            longest = std::max(longest.load(), MsSince(sent));
            Sleep(1);
        }
        probed = true;
    });
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    const auto start = Clock::now();
    PostMessageW(log.Handle(), WM_KEYDOWN, 'C', 1);
    Application().ProcessMessages();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // The clipboard's text is read once it is there: reading it costs this thread a copy of its own.
    while (!IsClipboardFormatAvailable(CF_UNICODETEXT) && MsSince(start) < 10'000) {
        Application().ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    timed.CallMs = MsSince(start);
    // Then a paste from another thread, for which the log hands the clipboard its copy.
    const double copyLongest = longest.exchange(0);
    std::atomic<bool> pasted = false;
    size_t pastedLength = 0;
    std::thread paste([&] {
        pastedLength = ClipboardLength();
        pasted = true;
    });
    const auto pasteStart = Clock::now();
    while (!pasted) {
        Application().ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    paste.join();
    timed.PasteMs = MsSince(pasteStart);
    timed.PasteLongestWaitMs = longest;
    copied = true;
    // The probe's last message waits for this thread to serve it.
    while (!probed) {
        Application().ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    probe.join();
    if (pastedLength != length)
        Fail("Ctrl+C put " + std::to_string(pastedLength) + " characters on the clipboard");
    timed.LongestWaitMs = copyLongest;
    log.Select({}, {});
    return timed;
}

void Check(HRESULT result, const char* call)
{
    if (FAILED(result))
        Fail(std::string(call) + " failed with " + std::to_string(result));
}

} // namespace

void PrintFullLogAutomation(TfrmMain& form, int rounds)
{
    TMemo& log = form.mmoLog;
    FillLog(log);
    const auto length = static_cast<UINT>(GetWindowTextLengthW(log.Handle()));
    std::printf("UI Automation on a full log of %u characters, %d rounds, each call from a client's thread:\n", length,
                rounds);

    const auto provider = log.AutomationProvider();
    TInterfacePtr<Uia::ITextProvider> text;
    TInterfacePtr<Uia::IValueProvider> value;
    Check(provider->QueryInterface(Uia::IID_ITextProvider, reinterpret_cast<void**>(text.Put())), "QueryInterface");
    Check(provider->QueryInterface(Uia::IID_IValueProvider, reinterpret_cast<void**>(value.Put())), "QueryInterface");
    TInterfacePtr<Uia::ITextRangeProvider> document;
    Check(text->get_DocumentRange(document.Put()), "get_DocumentRange");

    const auto wholeText = [length](const char* name, const std::function<HRESULT(BSTR*)>& call) {
        return [length, name, call] {
            BSTR got = nullptr;
            Check(call(&got), name);
            const UINT gotLength = SysStringLen(got);
            SysFreeString(got);
            if (gotLength != length)
                Fail(std::string(name) + " gave " + std::to_string(gotLength) + " characters");
        };
    };
    struct TCall {
        const char* Name;
        double TargetMs;
        std::function<void()> Call;
    };
    const TCall calls[] = {
        {"get_Value, the whole log copied once", 250,
         wholeText("get_Value", [&value](BSTR* got) { return value->get_Value(got); })},
        {"GetText(-1) of the document, copied once", 250,
         wholeText("GetText", [&document](BSTR* got) { return document->GetText(-1, got); })},
        {"Expand(Document) of a point, then GetText(-1)", 250,
         wholeText("GetText",
                   [&document](BSTR* got) {
                       TInterfacePtr<Uia::ITextRangeProvider> point;
                       Check(document->Clone(point.Put()), "Clone");
                       Check(point->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, point.Get(),
                                                        Uia::TextPatternRangeEndpoint_Start),
                             "MoveEndpointByRange");
                       Check(point->ExpandToEnclosingUnit(Uia::TextUnit_Document), "ExpandToEnclosingUnit");
                       return point->GetText(-1, got);
                   })},
        {"FindText of an absent string", 60,
         [&document] {
             BSTR absent = SysAllocString(L"no such component");
             TInterfacePtr<Uia::ITextRangeProvider> found;
             Check(document->FindText(absent, FALSE, TRUE, found.Put()), "FindText");
             SysFreeString(absent);
             if (found)
                 Fail("FindText found what is not there");
         }},
        {"Move(Character, INT_MAX) from the start", 60,
         [&document] {
             TInterfacePtr<Uia::ITextRangeProvider> point;
             Check(document->Clone(point.Put()), "Clone");
             Check(point->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, point.Get(),
                                              Uia::TextPatternRangeEndpoint_Start),
                   "MoveEndpointByRange");
             int moved = 0;
             Check(point->Move(Uia::TextUnit_Character, INT_MAX, &moved), "Move");
             if (moved <= 0)
                 Fail("Move went nowhere");
         }},
    };
    TFigure longestWait("longest wait of a window message during these calls and Ctrl+C", "ms",
                        TTarget::AtMost(60, "ms"), "calls");
    for (const TCall& call : calls) {
        TFigure callMs(call.Name, "ms", TTarget::AtMost(call.TargetMs, "ms"));
        TFigure waitMs(std::string(call.Name) + ": longest wait of a window message", "ms", TTarget::AtMost(60, "ms"));
        for (int round = 0; round < rounds; ++round) {
            const TTimedCall timed = Timed(form.Handle(), call.Call);
            callMs.Add(timed.CallMs);
            waitMs.Add(timed.LongestWaitMs);
            longestWait.Add(timed.LongestWaitMs);
        }
        callMs.Print();
        waitMs.Print();
    }
    TFigure copyMs("Ctrl+C of the whole log, until the clipboard offers it", "ms");
    TFigure copyWaitMs("Ctrl+C of the whole log: longest wait of a window message", "ms", TTarget::AtMost(60, "ms"));
    TFigure pasteMs("then a paste of it from another thread", "ms");
    TFigure pasteWaitMs("then a paste of it: longest wait of a window message (the system's hand-over)", "ms");
    for (int round = 0; round < rounds; ++round) {
        const TTimedCall timed = CopyTimed(form, length);
        copyMs.Add(timed.CallMs);
        copyWaitMs.Add(timed.LongestWaitMs);
        longestWait.Add(timed.LongestWaitMs);
        pasteMs.Add(timed.PasteMs);
        pasteWaitMs.Add(timed.PasteLongestWaitMs);
    }
    copyMs.Print();
    copyWaitMs.Print();
    pasteMs.Print();
    pasteWaitMs.Print();
    longestWait.Print();
    log.Clear();
}
