#include "u_PipeReader.h"

#include "u_ConsoleAppRunnerError.h"
#include "u_SystemText.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

THandle NewEvent(bool signalled = false)
{
    THandle event(CreateEventW(nullptr, TRUE, signalled, nullptr));
    if (!event.IsOpen())
        RaiseLastRunnerError(L"CreateEvent Fail! ");
    return event;
}

// Sets or resets an event whose state the caller keeps, only where that changes it: each call is a
// round trip through the system (under Wine, through its server), and the owner takes often.
void SetSignalled(HANDLE event, bool& signalled, bool signal)
{
    if (signalled == signal)
        return;
    if (signal)
        SetEvent(event);
    else
        ResetEvent(event);
    signalled = signal;
}

// Where a wait on the program, the stop and one more event (if any) ended.
enum class TWoke { Ended, Stopped, Event, TimedOut };

TWoke WaitForAny(HANDLE process, HANDLE stop, HANDLE event, DWORD ms = INFINITE)
{
    // The program's end is looked at first: once it is seen, what a read would bring is no longer its output.
    const HANDLE waits[] = {process, stop, event};
    switch (WaitForMultipleObjects(event ? 3 : 2, waits, FALSE, ms)) {
    case WAIT_OBJECT_0:
        return TWoke::Ended;
    case WAIT_OBJECT_0 + 1:
        return TWoke::Stopped;
    case WAIT_OBJECT_0 + 2:
        return TWoke::Event;
    case WAIT_TIMEOUT:
        return TWoke::TimedOut;
    default:
        RaiseLastRunnerError(L"WaitForMultipleObjects Fail! ");
    }
}

} // namespace

TReadStep ReadStepOf(bool succeeded, DWORD error, DWORD count) noexcept
{
    if (succeeded)
        return count > 0 ? TReadStep::Data : TReadStep::Again;
    if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_HANDLE_EOF)
        return TReadStep::End;
    return TReadStep::Failed;
}

TPipeReader::TPipeReader(THandle pipe, size_t bound, size_t pipeSize, TStart start)
    : FPipe(std::move(pipe)), FStart(std::move(start)), FStarted(NewEvent()), FReadEvent(NewEvent()),
      FStopEvent(NewEvent()), FRoom(NewEvent(true)), FReady(NewEvent()), FBound(bound), FPipeSize(pipeSize),
      FThread([this] { Work(); })
{
}

TPipeReader::~TPipeReader()
{
    Stop();
    FThread.join();
}

void TPipeReader::Stop()
{
    SetEvent(FStopEvent.Get());
}

TPipeReader::TBusy::TBusy(TPipeReader& reader) noexcept : FReader(reader)
{
    ++FReader.FOwnerBusy;
}

TPipeReader::TBusy::~TBusy()
{
    --FReader.FOwnerBusy;
}

HANDLE TPipeReader::Process()
{
    const std::lock_guard lock(FLock);
    if (FStartFailure)
        std::rethrow_exception(FStartFailure);
    return FProcess.Get();
}

void TPipeReader::Work()
{
    try {
        THandle process = FStart();
        const std::lock_guard lock(FLock);
        FProcess = std::move(process);
    } catch (...) {
        {
            const std::lock_guard lock(FLock);
            FStartFailure = std::current_exception();
        }
        SetEvent(FStarted.Get());
        return Finish();
    }
    SetEvent(FStarted.Get());
    try {
        ReadUntilEnd();
    } catch (const std::exception& error) {
        Finish(ExceptionMessage(error));
    }
}

void TPipeReader::ReadUntilEnd()
{
    // Short of memory, the reading goes on in the reader's own small buffer, dropping what it reads:
    // the program is never cut off.
    std::string buffer;
    try {
        buffer.assign(ReadSize, '\0');
    } catch (const std::bad_alloc&) {
        Lose();
    }
    const TBuffer read{buffer.empty() ? FSpare.data() : buffer.data(),
                       buffer.empty() ? static_cast<DWORD>(FSpare.size()) : ReadSize};
    OVERLAPPED overlapped{};
    overlapped.hEvent = FReadEvent.Get();
    const HANDLE process = FProcess.Get();
    for (;;) {
        switch (WaitForAny(process, FStopEvent.Get(), FRoom.Get())) {
        case TWoke::Ended:
            return ReadLast(read, overlapped);
        case TWoke::Stopped:
            return Finish();
        case TWoke::Event:
        case TWoke::TimedOut:
            break;
        }
        std::optional<TRead> result = Begin(read.Data, read.Size, overlapped);
        TWoke woke = TWoke::Event;
        if (!result) {
            woke = WaitForAny(process, FStopEvent.Get(), FReadEvent.Get());
            // Settling the read, cancelled or not, is what frees the buffer and the record. A read that
            // completed meanwhile keeps what it brought.
            result = Settle(overlapped, woke != TWoke::Event);
        }
        if (woke == TWoke::Stopped)
            return Finish();
        if (!Keep(*result, read.Data))
            return;
        if (woke == TWoke::Ended)
            return ReadLast(read, overlapped);
        // Each read is a round trip through the system (under Wine, through the one server that also
        // serves every write of the program's). While the owner is busy, smaller reads would not reach
        // it sooner: after a small one the pipe gathers the program's writes for a moment, for the next
        // read to take in one piece. While the owner waits, it is read at once: under Wine a pause
        // would leave its server and the CPUs idle between the program's writes, and slow them. The
        // wait at the top sees an end or a stop that came meanwhile.
        if (result->Step == TReadStep::Data && result->Count < GatherBelow && FOwnerBusy.load() > 0)
            WaitForAny(process, FStopEvent.Get(), nullptr, GatherMs);
    }
}

std::optional<TPipeReader::TRead> TPipeReader::Begin(char* data, DWORD size, OVERLAPPED& overlapped)
{
    if (ReadFile(FPipe.Get(), data, size, nullptr, &overlapped))
        return Settle(overlapped, false);
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING)
        return std::nullopt;
    return TRead{ReadStepOf(false, error, 0), 0, error};
}

TPipeReader::TRead TPipeReader::Settle(OVERLAPPED& overlapped, bool cancel)
{
    if (cancel)
        CancelIoEx(FPipe.Get(), &overlapped);
    TRead read;
    const bool succeeded = GetOverlappedResult(FPipe.Get(), &overlapped, &read.Count, TRUE) != FALSE;
    read.Error = succeeded ? ERROR_SUCCESS : GetLastError();
    read.Step = cancel && read.Error == ERROR_OPERATION_ABORTED ? TReadStep::Again
                                                                 : ReadStepOf(succeeded, read.Error, read.Count);
    return read;
}

void TPipeReader::ReadLast(const TBuffer& buffer, OVERLAPPED& overlapped)
{
    // Everything the program wrote is in the pipe by the time its process has ended, and it cannot have
    // written more than the pipe's buffer holds without its being read: what comes after is a
    // descendant's. The count a peek gives may take in the rest of a write still going on (under Wine,
    // all of it), so no more than the buffer's size is read.
    DWORD available = 0;
    if (!PeekNamedPipe(FPipe.Get(), nullptr, 0, nullptr, &available, nullptr)) {
        const DWORD error = GetLastError();
        if (ReadStepOf(false, error, 0) != TReadStep::End)
            return Finish(L"PeekNamedPipe Fail! " + SystemErrorText(error));
        // Every writer has gone: what is left in the pipe is all there is, and the reads end with it.
        available = MAXDWORD;
    }
    size_t left = std::min<size_t>(available, FPipeSize);
    while (left > 0) {
        std::optional<TRead> read =
            Begin(buffer.Data, static_cast<DWORD>(std::min<size_t>(left, buffer.Size)), overlapped);
        // The bytes are there: a pending read completes at once.
        if (!read)
            read = Settle(overlapped, false);
        if (!Keep(*read, buffer.Data))
            return;
        if (read->Step != TReadStep::Data)
            break;
        left -= std::min<size_t>(left, read->Count);
    }
    Finish();
}

bool TPipeReader::Keep(const TRead& read, const char* data)
{
    switch (read.Step) {
    case TReadStep::Data: {
        const std::lock_guard lock(FLock);
        if (FLost)
            return true;
        try {
            FQueue.emplace_back(data, read.Count);
        } catch (const std::bad_alloc&) {
            // From the first block that can't be kept, none is: the output shown never has a gap.
            FLost = true;
            return true;
        }
        FQueued += read.Count;
        SetSignalled(FReady.Get(), FReadySignalled, true);
        if (FQueued >= FBound)
            SetSignalled(FRoom.Get(), FRoomSignalled, false);
        return true;
    }
    case TReadStep::Again:
        return true;
    case TReadStep::End:
        Finish();
        return false;
    case TReadStep::Failed:
        Finish(L"ReadFile: Fail! " + SystemErrorText(read.Error));
        return false;
    }
    return false;
}

void TPipeReader::Finish(std::wstring failure)
{
    // The pipe closes with the reading: a writer still at it learns at once that nobody reads.
    FPipe.Reset();
    const std::lock_guard lock(FLock);
    FFailure = std::move(failure);
    FFinished = true;
    SetSignalled(FReady.Get(), FReadySignalled, true);
}

std::string TPipeReader::Take(size_t most, std::string spare)
{
    const std::lock_guard lock(FLock);
    std::string taken = std::move(spare);
    taken.clear();
    taken.reserve(std::min(most, FQueued));
    while (!FQueue.empty() && taken.size() < most) {
        const std::string& block = FQueue.front();
        const size_t count = std::min(block.size() - FFrontTaken, most - taken.size());
        taken.append(block, FFrontTaken, count);
        FFrontTaken += count;
        if (FFrontTaken == block.size()) {
            FQueue.pop_front();
            FFrontTaken = 0;
        }
    }
    Taken(taken.size());
    return taken;
}

size_t TPipeReader::Discard(size_t most)
{
    const std::lock_guard lock(FLock);
    size_t dropped = 0;
    while (!FQueue.empty() && dropped < most) {
        const size_t count = std::min(FQueue.front().size() - FFrontTaken, most - dropped);
        dropped += count;
        FFrontTaken += count;
        if (FFrontTaken == FQueue.front().size()) {
            FQueue.pop_front();
            FFrontTaken = 0;
        }
    }
    Taken(dropped);
    return dropped;
}

void TPipeReader::Taken(size_t count)
{
    FQueued -= count;
    if (FQueue.empty() && !FFinished)
        SetSignalled(FReady.Get(), FReadySignalled, false);
    if (FQueued < FBound)
        SetSignalled(FRoom.Get(), FRoomSignalled, true);
    if (count == 0 && FFinished && !FFailure.empty())
        throw EConsoleAppRunner(FFailure);
}

void TPipeReader::Lose()
{
    const std::lock_guard lock(FLock);
    FLost = true;
}

bool TPipeReader::Lost()
{
    const std::lock_guard lock(FLock);
    return FLost;
}

bool TPipeReader::Ended()
{
    const std::lock_guard lock(FLock);
    return FFinished && FQueue.empty();
}
