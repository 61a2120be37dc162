#pragma once

#include "u_Handle.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// What a completed read of a pipe means.
enum class TReadStep {
    Data,    // bytes came
    Again,   // nothing came, and the pipe is still open: a writer wrote 0 bytes
    End,     // every writer has closed the pipe
    Failed,  // the read failed
};
TReadStep ReadStepOf(bool succeeded, DWORD error, DWORD count) noexcept;

// Reads a pipe on a thread of its own into a queue that the owner's thread takes from, so the
// writers never wait on the owner. Past the queue's bound the reading pauses, and the pipe holds
// the writers back.
class TPipeReader {
public:
    // pipe must be open for overlapped reads. Raises EConsoleAppRunner when the reading cannot start.
    TPipeReader(THandle pipe, size_t bound);
    // Stops the reading and closes the pipe, so that later writes into it fail.
    ~TPipeReader();
    TPipeReader(const TPipeReader&) = delete;
    TPipeReader& operator=(const TPipeReader&) = delete;

    // Signalled while output is queued, and once the reading has ended.
    HANDLE ReadyEvent() const noexcept { return FReady.Get(); }
    // Up to most bytes from the queue, the oldest first. Raises EConsoleAppRunner when the queue is
    // empty and the reading failed.
    std::string Take(size_t most);
    // The reading has ended and all it read has been taken.
    bool Ended();
    // Bytes read from the pipe so far.
    unsigned long long BytesRead();
    // Lets the queue grow by extra bytes past its bound.
    void RaiseBound(size_t extra);
    // Ends the reading; what is queued can still be taken.
    void Stop();

private:
    static constexpr DWORD ReadSize = 65536;

    void ReadAll() noexcept;
    void ReadUntilEnd();
    bool WaitForRoom();
    void Finish(std::wstring failure = {});

    THandle FPipe;
    THandle FReadEvent;
    THandle FStopEvent;
    THandle FReady;
    std::mutex FLock;
    std::condition_variable FRoom;
    std::deque<std::string> FQueue;
    size_t FQueued = 0;
    size_t FBound;
    unsigned long long FBytesRead = 0;
    bool FStopping = false;
    bool FFinished = false;
    std::wstring FFailure;
    std::thread FThread;
};
