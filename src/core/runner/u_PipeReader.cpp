#include "u_PipeReader.h"

#include "u_ConsoleAppRunner.h"
#include "u_SystemText.h"

#include <algorithm>

namespace {

THandle NewEvent(bool manualReset)
{
    THandle event(CreateEventW(nullptr, manualReset, FALSE, nullptr));
    if (!event.IsOpen())
        throw EConsoleAppRunner(L"CreateEvent Fail! " + SystemErrorText(GetLastError()));
    return event;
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

TPipeReader::TPipeReader(THandle pipe, size_t bound)
    : FPipe(std::move(pipe)), FReadEvent(NewEvent(true)), FStopEvent(NewEvent(true)), FReady(NewEvent(true)),
      FBound(bound), FThread([this] { ReadAll(); })
{
}

TPipeReader::~TPipeReader()
{
    Stop();
    FThread.join();
}

void TPipeReader::Stop()
{
    {
        const std::lock_guard lock(FLock);
        FStopping = true;
    }
    FRoom.notify_all();
    SetEvent(FStopEvent.Get());
}

bool TPipeReader::WaitForRoom()
{
    std::unique_lock lock(FLock);
    FRoom.wait(lock, [this] { return FStopping || FQueued < FBound; });
    return !FStopping;
}

void TPipeReader::ReadAll() noexcept
{
    try {
        ReadUntilEnd();
    } catch (const std::exception& error) {
        Finish(ExceptionMessage(error));
    }
}

void TPipeReader::ReadUntilEnd()
{
    std::string buffer(ReadSize, '\0');
    OVERLAPPED overlapped{};
    overlapped.hEvent = FReadEvent.Get();
    const HANDLE waits[] = {FReadEvent.Get(), FStopEvent.Get()};
    for (;;) {
        if (!WaitForRoom())
            return Finish();
        DWORD count = 0;
        bool succeeded = ReadFile(FPipe.Get(), buffer.data(), ReadSize, nullptr, &overlapped) != FALSE;
        DWORD error = succeeded ? ERROR_SUCCESS : GetLastError();
        if (succeeded) {
            succeeded = GetOverlappedResult(FPipe.Get(), &overlapped, &count, FALSE) != FALSE;
            error = succeeded ? ERROR_SUCCESS : GetLastError();
        } else if (error == ERROR_IO_PENDING) {
            const bool stopped = WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0;
            if (stopped)
                CancelIoEx(FPipe.Get(), &overlapped);
            // Waiting for the read to settle, cancelled or not, is what frees the buffer and the record.
            succeeded = GetOverlappedResult(FPipe.Get(), &overlapped, &count, TRUE) != FALSE;
            error = succeeded ? ERROR_SUCCESS : GetLastError();
            if (stopped && !succeeded)
                return Finish();
        }
        switch (ReadStepOf(succeeded, error, count)) {
        case TReadStep::Data: {
            const std::lock_guard lock(FLock);
            FQueue.emplace_back(buffer, 0, count);
            FQueued += count;
            FBytesRead += count;
            if (FQueue.size() == 1)
                SetEvent(FReady.Get());
            break;
        }
        case TReadStep::Again:
            break;
        case TReadStep::End:
            return Finish();
        case TReadStep::Failed:
            return Finish(L"ReadFile: Fail! " + SystemErrorText(error));
        }
    }
}

void TPipeReader::Finish(std::wstring failure)
{
    // The pipe closes with the reading: a writer still at it learns at once that nobody reads.
    FPipe.Reset();
    const std::lock_guard lock(FLock);
    FFailure = std::move(failure);
    FFinished = true;
    SetEvent(FReady.Get());
}

std::string TPipeReader::Take(size_t most)
{
    std::string taken;
    {
        const std::lock_guard lock(FLock);
        while (!FQueue.empty() && taken.size() < most) {
            std::string& block = FQueue.front();
            const size_t count = std::min(block.size(), most - taken.size());
            taken.append(block, 0, count);
            if (count == block.size())
                FQueue.pop_front();
            else
                block.erase(0, count);
        }
        FQueued -= taken.size();
        if (FQueue.empty() && !FFinished)
            ResetEvent(FReady.Get());
        if (taken.empty() && FFinished && !FFailure.empty())
            throw EConsoleAppRunner(FFailure);
    }
    FRoom.notify_all();
    return taken;
}

bool TPipeReader::Ended()
{
    const std::lock_guard lock(FLock);
    return FFinished && FQueue.empty();
}

unsigned long long TPipeReader::BytesRead()
{
    const std::lock_guard lock(FLock);
    return FBytesRead;
}

void TPipeReader::RaiseBound(size_t extra)
{
    {
        const std::lock_guard lock(FLock);
        FBound += extra;
    }
    FRoom.notify_all();
}
