#pragma once

#include "u_Handle.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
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

// Starts a program and reads its output from a pipe, both on a thread of its own, into a queue that
// the owner's thread takes from: the owner's thread is never held up while the program starts, and
// the program never waits on the owner. Past the queue's bound the reading pauses, and the pipe holds
// the program back. While the owner is busy with its own work (see TBusy), a read that brings little
// is followed by a short pause, in which the pipe gathers what the program writes: the output reaches
// the queue a little later, in far fewer reads, and about as soon as the owner could take it.
//
// The reading ends when every writer has closed the pipe, or when the program has ended: what the
// pipe holds at that moment is its last output, read whatever the bound but no more than the pipe's
// buffer holds, and whatever a process it started writes later stays out. The pipe closes with the
// reading, so that later writes into it fail.
class TPipeReader {
public:
    // Starts the program, giving its process.
    using TStart = std::function<THandle()>;

    // pipe must be open for overlapped reads, pipeSize the size of the buffer it is written into.
    // Raises EConsoleAppRunner when the reading cannot start.
    TPipeReader(THandle pipe, size_t bound, size_t pipeSize, TStart start);
    // Stops the reading and closes the pipe; waits for the start if it is still going on.
    ~TPipeReader();
    TPipeReader(const TPipeReader&) = delete;
    TPipeReader& operator=(const TPipeReader&) = delete;

    // Signalled once the start has succeeded or failed.
    HANDLE StartedEvent() const noexcept { return FStarted.Get(); }
    // The program's process, once StartedEvent is signalled; raises what the start raised.
    HANDLE Process();
    // Signalled while output is queued, and once the reading has ended.
    HANDLE ReadyEvent() const noexcept { return FReady.Get(); }
    // Up to most bytes from the queue, the oldest first, in spare's storage (such as what an earlier
    // take gave) when it has room. Raises EConsoleAppRunner when the queue is empty and the reading
    // failed.
    std::string Take(size_t most, std::string spare = {});
    // Drops up to most bytes from the queue, the oldest first, allocating nothing; gives the count.
    // Raises as Take does.
    size_t Discard(size_t most);
    // The reading has ended and all it read has been taken.
    bool Ended();
    // Some of the output was read and dropped, for want of memory to queue it: from the first read
    // that could not be kept, the reading goes on to the program's end, and queues nothing more.
    bool Lost();
    // Ends the reading; what is queued can still be taken.
    void Stop();

    // Marks the owner's thread busy with its own work for as long as it lives; it may nest.
    class TBusy {
    public:
        explicit TBusy(TPipeReader& reader) noexcept;
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;
        ~TBusy();

    private:
        TPipeReader& FReader;
    };

private:
    static constexpr DWORD ReadSize = 1024 * 1024;
    // While the owner is busy, a read that brings less than this is followed by a pause of GatherMs;
    // a writer that fills the pipe faster is read again at once.
    static constexpr DWORD GatherBelow = ReadSize / 4;
    static constexpr DWORD GatherMs = 2;

    // Where a read puts what it brings.
    struct TBuffer {
        char* Data;
        DWORD Size;
    };

    struct TRead {
        TReadStep Step = TReadStep::Again;
        DWORD Count = 0;
        DWORD Error = ERROR_SUCCESS;
    };

    void Work();
    void ReadUntilEnd();
    // Starts a read of up to size bytes; nothing while it is pending.
    std::optional<TRead> Begin(char* data, DWORD size, OVERLAPPED& overlapped);
    // Waits for the read to settle, cancelled first when asked; a cancelled read brought nothing.
    TRead Settle(OVERLAPPED& overlapped, bool cancel);
    // Reads what the pipe holds now, at most its buffer's size, and ends the reading.
    void ReadLast(const TBuffer& buffer, OVERLAPPED& overlapped);
    // Queues what the read brought into data, or drops it once memory has run short; false when the
    // read ended the reading.
    bool Keep(const TRead& read, const char* data);
    // From now on, what is read is dropped.
    void Lose();
    // Accounts for count bytes gone from the queue, under FLock; raises the reading's failure where
    // nothing was left to take.
    void Taken(size_t count);
    void Finish(std::wstring failure = {});

    // Who uses each member: the reading thread (FThread), the owner's thread, or either under FLock.
    // Fixed once made, read by both: the events' handles, FBound, FPipeSize.
    THandle FPipe;  // the reading thread's: it reads it, and closes it when the reading ends
    TStart FStart;  // the reading thread's: called once, first
    THandle FProcess;                 // set under FLock by the reading thread, read under FLock
    std::exception_ptr FStartFailure; // under FLock
    THandle FStarted;   // set by the reading thread, waited for by the owner
    THandle FReadEvent; // the reading thread's overlapped reads'
    THandle FStopEvent; // set by the owner, waited for by the reading thread
    THandle FRoom;      // set and reset under FLock, waited for by the reading thread
    THandle FReady;     // set and reset under FLock, waited for by the owner
    std::mutex FLock;
    std::deque<std::string> FQueue; // under FLock
    size_t FFrontTaken = 0;         // under FLock: bytes of the oldest block already taken
    size_t FQueued = 0;             // under FLock
    size_t FBound;
    size_t FPipeSize;
    // The states of FRoom and FReady, under FLock.
    bool FRoomSignalled = true;
    bool FReadySignalled = false;
    bool FFinished = false; // under FLock
    std::atomic<int> FOwnerBusy = 0; // changed by the owner, read by the reading thread
    std::wstring FFailure;  // under FLock
    bool FLost = false;     // under FLock
    // The reading thread's, read into when no buffer of ReadSize can be had.
    std::array<char, 4096> FSpare{};
    // The owner's; last of the members: the thread starts once every other member is made, and uses
    // them all.
    std::thread FThread;
};
