#pragma once

#include "u_PipeReader.h"

#include <windows.h>

#include <chrono>
#include <exception>
#include <functional>

// How a run shares the caller's thread with the caller's own messages. The idle callback, where the
// caller serves its messages, runs while the program starts, after each pass that hands output on (at
// least Pace apart while output flows), after every Slice in which nothing came, and at once when a
// message comes in. While the callback runs, a timer on the caller's thread goes on handing output on,
// for at most TimedDeliveryBudget at a time, so that a modal loop inside it (a dialog, a menu, a move
// of the window) still shows the output as it comes, and the queue never fills and holds the program
// back. What the timer's delivery raises is raised when the idle callback is back.
namespace RunPacing {
using std::chrono::milliseconds;
constexpr milliseconds Slice{50};
// While output flows, the caller's thread takes it in passes this far apart at least: each pass
// costs it an idle call, and the output gathers meanwhile.
constexpr milliseconds Pace{10};
// How long the delivery timer may hand output on at a time while a modal loop runs.
constexpr milliseconds TimedDeliveryBudget{20};
} // namespace RunPacing

class TRunPacing {
public:
    // idle: the caller's callback, false to stop the run; empty when there is none. deliver: hands
    // on what the reader has queued, giving the count of bytes taken from the queue.
    TRunPacing(TPipeReader& reader, std::function<bool()> idle, std::function<size_t()> deliver);
    TRunPacing(const TRunPacing&) = delete;
    TRunPacing& operator=(const TRunPacing&) = delete;
    ~TRunPacing();

    // Waits ms at most for handle (if any) or for a message that the idle callback is to serve; true
    // when handle was signalled.
    bool Wait(HANDLE handle, DWORD ms);
    // Calls the idle callback; false when it stopped the run.
    bool Idle();
    // Hands on what the reader has queued; gives the count of bytes taken from the queue.
    size_t Deliver();

private:
    static void CALLBACK TimedDeliver(HWND, UINT, UINT_PTR, DWORD);

    // The run whose output the delivery timer of this thread hands on.
    static inline thread_local TRunPacing* Timed = nullptr;

    TPipeReader& FReader;
    std::function<bool()> FIdle;
    std::function<size_t()> FDeliver;
    // A failure of the delivery while the timer handed output on.
    std::exception_ptr FFailure;
    // The last wait ended for a message.
    bool FWokeForMessage = false;
    // The idle callback leaves messages in the queue: they are not waited for.
    bool FMessagesLeft = false;
    // The caller is in its idle callback.
    bool FAway = false;
    bool FDelivering = false;
    TRunPacing* FOuter;
    UINT_PTR FTimer;
};
