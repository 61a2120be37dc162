#pragma once

#include "vcl_Application.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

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
                  ++FServed;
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
    TResponsivenessProbe(const TResponsivenessProbe&) = delete;
    TResponsivenessProbe& operator=(const TResponsivenessProbe&) = delete;
    double LongestMs() const { return FLongestMs; }
    // Messages served so far: what the window does from the first on is measured.
    int Served() const { return FServed; }

private:
    using Clock = std::chrono::steady_clock;

    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<double> FLongestMs{0};
    std::atomic<int> FServed{0};
    std::thread FThread;
};
