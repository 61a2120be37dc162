#include "u_Handle.h"
#include "u_PipeReader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

TEST(ReadStep, ZeroBytesReadAgainBrokenPipeEndsAnythingElseFails)
{
    const struct {
        bool Succeeded;
        DWORD Error;
        DWORD Count;
        TReadStep Step;
    } cases[] = {
        {true, ERROR_SUCCESS, 5, TReadStep::Data},
        {true, ERROR_SUCCESS, 0, TReadStep::Again},
        {false, ERROR_BROKEN_PIPE, 0, TReadStep::End},
        {false, ERROR_PIPE_NOT_CONNECTED, 0, TReadStep::End},
        {false, ERROR_ACCESS_DENIED, 0, TReadStep::Failed},
        {false, ERROR_INVALID_HANDLE, 0, TReadStep::Failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadStepOf(c.Succeeded, c.Error, c.Count), c.Step) << c.Error << " " << c.Count;
}

// Stands for a program that runs for as long as the test does.
THandle ThisProcess()
{
    HANDLE process = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &process, SYNCHRONIZE, FALSE, 0);
    return THandle(process);
}

// A pipe for a reader: the test writes into Writer, the reader reads ReadEnd.
struct TTestPipe {
    THandle Writer;
    THandle ReadEnd;
};

TTestPipe NewTestPipe()
{
    const std::wstring name = L"\\\\.\\PIPE\\PellwickTest-" + std::to_wstring(GetCurrentProcessId());
    TTestPipe pipe{THandle(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                            PIPE_TYPE_BYTE | PIPE_WAIT, 1, 16384, 16384, 0, nullptr)),
                   THandle()};
    pipe.ReadEnd.Reset(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    EXPECT_TRUE(pipe.Writer.IsOpen());
    EXPECT_TRUE(pipe.ReadEnd.IsOpen());
    return pipe;
}

bool Write(const THandle& writer, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(writer.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
}

std::string TakeToTheEnd(TPipeReader& reader)
{
    std::string read;
    while (!reader.Ended()) {
        WaitForSingleObject(reader.ReadyEvent(), 5000);
        read += reader.Take(1 << 20);
    }
    return read;
}

// An event that stands for the program's process: set, the program has ended. The reader's start
// gets a handle of its own to it, as it would to a process.
struct TStandInProgram {
    THandle Ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    TPipeReader::TStart Start()
    {
        return [this] {
            HANDLE process = nullptr;
            DuplicateHandle(GetCurrentProcess(), Ended.Get(), GetCurrentProcess(), &process, SYNCHRONIZE, FALSE, 0);
            return THandle(process);
        };
    }
};

// A reader of the pipe for the program, with a bound that lets one read in, once the program has started.
std::unique_ptr<TPipeReader> BoundedReader(TTestPipe& pipe, TStandInProgram& program)
{
    auto reader = std::make_unique<TPipeReader>(std::move(pipe.ReadEnd), 4, 16384, program.Start());
    EXPECT_EQ(WaitForSingleObject(reader->StartedEvent(), 5000), WAIT_OBJECT_0);
    return reader;
}

TEST(PipeReader, ZeroByteWritesBetweenDataAreNoError)
{
    TTestPipe pipe = NewTestPipe();
    TPipeReader reader(std::move(pipe.ReadEnd), 1 << 20, 16384, ThisProcess);
    for (const std::string piece : {"ab", "", "cd", "", ""}) {
        Write(pipe.Writer, piece);
        Sleep(50);
    }
    pipe.Writer.Reset();
    EXPECT_EQ(TakeToTheEnd(reader), "abcd");
}

TEST(PipeReader, ProgramsEndTakesWhatThePipeHoldsPastTheBoundAndClosesIt)
{
    TTestPipe pipe = NewTestPipe();
    TStandInProgram program;
    // The reading pauses while the rest waits in the pipe.
    const auto reader = BoundedReader(pipe, program);
    EXPECT_TRUE(Write(pipe.Writer, "first "));
    Sleep(100);
    EXPECT_TRUE(Write(pipe.Writer, "and last"));
    SetEvent(program.Ended.Get());
    EXPECT_EQ(TakeToTheEnd(*reader), "first and last");
    EXPECT_FALSE(Write(pipe.Writer, "late")) << "the pipe is still open";
}

TEST(PipeReader, ProgramsEndReadsNoMoreThanThePipesBufferHolds)
{
    TTestPipe pipe = NewTestPipe();
    TStandInProgram program;
    // A descendant's write of 4 MB is going on when the program ends: all but what the first read
    // took of it is still to come, and only the pipe's 16384 bytes of it are read after the end.
    const auto reader = BoundedReader(pipe, program);
    std::thread descendant([&] { Write(pipe.Writer, std::string(4'000'000, 'd')); });
    Sleep(300);
    SetEvent(program.Ended.Get());
    const std::string read = TakeToTheEnd(*reader);
    descendant.join();
    EXPECT_LE(read.size(), 1024u * 1024 + 16384);
    EXPECT_FALSE(Write(pipe.Writer, "late")) << "the pipe is still open";
}

} // namespace
