#include "CaseTables.h"
#include "FailingAllocation.h"
#include "TempFolder.h"
#include "WineRunStart.h"
#include "u_ConsoleAppRunner.h"
#include "u_Handle.h"
#include "u_LogText.h"
#include "u_ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

const std::wstring& ChildPath()
{
    static const std::wstring path = ProgramFolder() + L"ScriptedChild.exe";
    return path;
}

std::wstring Quoted(const std::vector<std::wstring>& steps)
{
    std::wstring params;
    for (const auto& step : steps)
        params += (params.empty() ? L"\"" : L" \"") + step + L'"';
    return params;
}

std::wstring Joined(const std::vector<std::wstring>& texts)
{
    std::wstring all;
    for (const auto& text : texts)
        all += text;
    return all;
}

// What the log holds of the texts a sink was handed, as the log's own model takes them: the
// program's, or each of the kind given beside it.
std::wstring Shown(const std::vector<std::wstring>& texts, const std::vector<TOutputKind>& kinds = {})
{
    TLogText log;
    for (size_t i = 0; i < texts.size(); ++i)
        log.Append(texts[i], i < kinds.size() ? kinds[i] : TOutputKind::Program);
    return log.Text({}, log.End());
}

void Touch(const std::wstring& path)
{
    CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits up to 20 s for a file that a child makes.
bool AppearsSoon(const std::wstring& path)
{
    for (int waited = 0; waited < 2000 && !Exists(path); ++waited)
        Sleep(10);
    return Exists(path);
}

// A runner whose sink keeps every text it is handed.
struct TRecordingRunner {
    explicit TRecordingRunner(bool quiet = false, TConsoleIdleEvent onIdle = {})
        : Runner(std::make_unique<TConsoleAppRunner>(
              quiet,
              [this](TConsoleAppRunner&, const std::wstring& text, TOutputKind kind) {
                  Texts.push_back(text);
                  Kinds.push_back(kind);
                  return true;
              },
              std::move(onIdle)))
    {
    }

    unsigned long Run(const std::vector<std::wstring>& steps, const std::wstring& workDir = ProgramFolder())
    {
        return WineStart::Retrying("the test child", [&] {
            Texts.clear();
            Kinds.clear();
            return Runner->Run(ChildPath(), Quoted(steps), workDir);
        });
    }

    std::vector<std::wstring> Texts;
    std::vector<TOutputKind> Kinds;
    std::unique_ptr<TConsoleAppRunner> Runner;
};

std::wstring Echo(const std::vector<std::wstring>& steps, const std::wstring& workDir = ProgramFolder())
{
    return L">> " + ChildPath() + L" " + Quoted(steps) + L" [" + workDir + L"]\r\n";
}

struct TChunkCase {
    const char* Name;
    std::vector<std::wstring> Steps;
    std::vector<std::wstring> Expected; // what a quiet runner hands its sink
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TChunkCase ChunkCases[] = {
    {"WholeLines", {L"out:one\\r\\ntwo\\r\\n"}, {L"one\r\ntwo\r\n"}},
    {"CrsBeforeALineEndPassOn", {L"out:a\\r\\r\\nb\\r\\n"}, {L"a\r\r\nb\r\n"}},
    {"NulBytesDroppedNothingElse", {L"out:x\\0y\\0\\0z\\r\\nafter\\r\\n"}, {L"xyz\r\nafter\r\n"}},
    {"NoFinalLineBreak", {L"out:tail"}, {L"tail"}},
    {"PartLineHeldUntilComplete", {L"out:par", L"out:tial\\r\\n"}, {L"partial\r\n"}},
    {"PartLineGoesOutWhenQuiet", {L"out:a\\r\\nhalf", L"sleep:300", L"out:rest\\r\\n"},
     {L"a\r\n", L"half", L"rest\r\n"}},
    {"StderrSharesThePipe", {L"err:oops\\r\\n"}, {L"oops\r\n"}},
    {"AnsiCodePageDecoded", {L"out:caf\\xe9\\r\\n"}, {L"caf\u00e9\r\n"}},
    {"SilentChild", {L"sleep:200"}, {}},
};

class ChunkTable : public ::testing::TestWithParam<TChunkCase> {};

TEST_P(ChunkTable, SinkReceives)
{
    TRecordingRunner runner(true);
    EXPECT_EQ(runner.Run(GetParam().Steps), 0u);
    EXPECT_EQ(runner.Texts, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkTable, ::testing::ValuesIn(ChunkCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct TShownCase {
    const char* Name;
    std::vector<std::wstring> Steps;
    std::wstring Shown; // what the log shows of the program's output
};

// Pauses between writes let the reads fall apart where the text is hardest to put together.
const TShownCase ShownCases[] = {
    {"SplitCrLf", {L"out:a\\r", L"sleep:300", L"out:\\nb\\r\\n"}, L"a\r\nb\r\n"},
    {"SplitCrCrLf", {L"out:a\\r\\r", L"sleep:300", L"out:\\nb\\r\\n"}, L"a\r\nb\r\n"},
    {"ChunkEndingInLf", {L"out:u\\nv\\n", L"sleep:300", L"out:w\\n"}, L"u\r\nv\r\nw\r\n"},
    {"BlankLinesAtOnce", {L"out:a\\r\\n\\r\\nb\\r\\n"}, L"a\r\n\r\nb\r\n"},
    {"BlankLineAfterAPause", {L"out:a\\r\\n", L"sleep:300", L"out:\\r\\nb\\r\\n"}, L"a\r\n\r\nb\r\n"},
    {"ThreeBlankLinesAtOnce", {L"out:a\\r\\n\\r\\n\\r\\n\\r\\nb\\r\\n"}, L"a\r\n\r\n\r\n\r\nb\r\n"},
    {"BlankLinesFirstAndLast", {L"out:\\r\\n\\nx\\r\\n\\r\\n"}, L"\r\n\r\nx\r\n\r\n"},
    {"CrProgress", {L"out:10%\\r", L"sleep:300", L"out:20%\\r", L"sleep:300", L"out:done\\r\\n"}, L"done\r\n"},
    {"CrProgressAtOnce", {L"out:a\\r\\n10%\\r50%\\r100%\\r\\nb\\r\\n"}, L"a\r\n100%\r\nb\r\n"},
    {"ProgressGetsShorter", {L"out:100%", L"sleep:300", L"out:\\rok\\r\\n"}, L"ok\r\n"},
    {"LoneCrAtTheEnd", {L"out:50%\\r"}, L"50%\r\n"},
    {"CrsAtTheEnd", {L"out:abc\\r\\r\\r"}, L"abc\r\n"},
    {"CrsBeforeALineEnd", {L"out:abc\\r\\r\\r\\nnext\\r\\n"}, L"abc\r\nnext\r\n"},
    {"CrsBeforeText", {L"out:abc\\r\\r\\rxy\\r\\n"}, L"xy\r\n"},
    {"Utf8LineThatEndsAnsi", {L"out:J\\xc3\\xb6rg ", L"sleep:300", L"out:caf\\xe9\\r\\n"},
     L"J\u00c3\u00b6rg caf\u00e9\r\n"},
    {"DotsOnOneLine", {L"every:8:40:.", L"out: ok\\r\\n"}, L"........ ok\r\n"},
    {"SplitUtf8Character", {L"out:J\\xc3", L"sleep:300", L"out:\\xb6rg\\r\\n"}, L"J\u00f6rg\r\n"},
    {"Utf8AndAnsiLines", {L"out:J\\xc3\\xb6rg\\r\\ncaf\\xe9\\r\\nASCII J\\xc3\\xb6rg\\r\\nASCII caf\\xe9\\r\\n"},
     L"J\u00f6rg\r\ncaf\u00e9\r\nASCII J\u00f6rg\r\nASCII caf\u00e9\r\n"},
    {"ZeroByteWrites", {L"out:a", L"out:", L"sleep:200", L"out:", L"out:b\\r\\n"}, L"ab\r\n"},
    {"OverlongLine", {L"repeat:5000:xxxxxxxxxx", L"out:\\r\\r\\nend\\r\\n"},
     std::wstring(50000, L'x') + L"\r\nend\r\n"},
};

class ShownTable : public ::testing::TestWithParam<TShownCase> {};

TEST_P(ShownTable, LogShows)
{
    TRecordingRunner runner;
    EXPECT_EQ(runner.Run(GetParam().Steps), 0u);
    EXPECT_EQ(Shown(runner.Texts, runner.Kinds), Echo(GetParam().Steps) + GetParam().Shown + L"<< ExitCode = 0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownTable, ::testing::ValuesIn(ShownCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ConsoleAppRunner, LineWithoutBreakShowsBeforeItEnds)
{
    TTempFolder folder;
    const std::wstring seen = folder.Path() + L"seen";
    std::vector<std::wstring> texts;
    auto runner = std::make_unique<TConsoleAppRunner>(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
            texts.push_back(text);
            // The line's end is asked for only once all of its dots show, so that it cannot come
            // in one read with the last of them.
            if (Shown(texts) == L".....")
                Touch(seen);
            return true;
        },
        TConsoleIdleEvent{});
    runner->Run(ChildPath(), Quoted({L"every:5:20:.", L"waitfor:" + seen, L"out:\\r\\n"}), ProgramFolder());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), L"\r\n") << "the line's end came after its dots";
    EXPECT_EQ(Shown(texts), L".....\r\n");
}

TEST(ConsoleAppRunner, EchoLinesAndExitLine)
{
    TRecordingRunner runner;
    const std::vector<std::wstring> steps = {L"out:first\\r\\n", L"sleep:150", L"out:second\\r\\n"};
    TTempFolder workDir;
    EXPECT_EQ(runner.Run(steps, workDir.Path()), 0u);
    EXPECT_EQ(runner.Texts, (std::vector<std::wstring>{Echo(steps, workDir.Path()), L"first\r\n", L"second\r\n",
                                                       L"<< ExitCode = 0\r\n"}));
}

TEST(ConsoleAppRunner, WorkingDirectoryIsTheChilds)
{
    TTempFolder workDir;
    TRecordingRunner runner(true);
    runner.Run({L"touch:made-here"}, workDir.Path());
    EXPECT_NE(GetFileAttributesW((workDir.Path() + L"made-here").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ConsoleAppRunner, ExitCodesAreUnsigned)
{
    const std::pair<int, unsigned long> codes[] = {{0, 0}, {7, 7}, {-1, 4294967295u}, {259, 259}};
    TRecordingRunner runner;
    for (const auto& [code, expected] : codes) {
        const std::vector<std::wstring> steps = {L"exit:" + std::to_wstring(code)};
        EXPECT_EQ(runner.Run(steps), expected);
        EXPECT_EQ(runner.Texts.back(), L"<< ExitCode = " + std::to_wstring(expected) + L"\r\n");
    }
}

TEST(ConsoleAppRunner, LargeOutputArrivesWholeInLineChunks)
{
    TRecordingRunner runner(true);
    runner.Run({L"bulk:1000000:100"});
    ASSERT_GT(runner.Texts.size(), 1u);
    size_t bytes = 0;
    for (const auto& text : runner.Texts) {
        ASSERT_TRUE(text.ends_with(L"\r\n"));
        bytes += text.size();
    }
    EXPECT_EQ(bytes, 1000000u);
}

TEST(ConsoleAppRunner, QuietRunnerSendsOnlyTheChildsOutput)
{
    TRecordingRunner runner(true);
    EXPECT_EQ(runner.Run({L"out:only\\r\\n", L"exit:3"}), 3u);
    EXPECT_EQ(runner.Texts, std::vector<std::wstring>{L"only\r\n"});
}

TEST(ConsoleAppRunner, IdleCallbackServesASilentChild)
{
    int calls = 0;
    TRecordingRunner runner(true, [&](TConsoleAppRunner&) { return ++calls > 0; });
    runner.Run({L"sleep:600"});
    EXPECT_GE(calls, 6);
}

TEST(ConsoleAppRunner, IdleStopEndsRunButNotChild)
{
    TTempFolder folder;
    const std::wstring marker = folder.Path() + L"still-ran";
    TRecordingRunner runner(false, [](TConsoleAppRunner&) { return false; });
    const std::vector<std::wstring> steps = {L"out:begun\\r\\n", L"sleep:400", L"touch:" + marker};
    EXPECT_EQ(runner.Run(steps), 65535u);
    ASSERT_FALSE(runner.Texts.empty());
    EXPECT_EQ(runner.Texts.front(), Echo(steps));
    for (const auto& text : runner.Texts)
        EXPECT_FALSE(text.starts_with(L"<< ExitCode"));
    for (int waited = 0; waited < 50 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited)
        Sleep(100);
    EXPECT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ConsoleAppRunner, ProgramThatCannotStartIsAnError)
{
    TTempFolder folder;
    WriteFileBytes(folder.Path() + L"not-a-program.exe", "just some text\r\n");
    const std::pair<std::wstring, bool> programs[] = {{folder.Path() + L"missing.exe", false},
                                                      {folder.Path() + L"not-a-program.exe", true}};
    TRecordingRunner runner;
    for (const auto& [program, named] : programs) {
        try {
            runner.Runner->Run(program, L"", folder.Path());
            ADD_FAILURE() << "started " << ::testing::PrintToString(program);
        } catch (const EConsoleAppRunner& error) {
            EXPECT_TRUE(error.Message().starts_with(L"CreateProcess Fail! ")) << error.what();
            EXPECT_GT(error.Message().size(), 20u) << "no system text";
            EXPECT_EQ(error.Message().find(L"%1"), std::wstring::npos) << error.what();
            if (named) {
                EXPECT_NE(error.Message().find(program), std::wstring::npos) << error.what();
            }
        }
        EXPECT_TRUE(runner.Texts.empty());
    }
}

TEST(ConsoleAppRunner, SinkExceptionLeavesRunAndRunnerStaysUsable)
{
    bool fail = true;
    std::vector<std::wstring> texts;
    auto runner = std::make_unique<TConsoleAppRunner>(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
            if (fail)
                throw Exception(L"sink failed");
            texts.push_back(text);
            return true;
        },
        TConsoleIdleEvent{});
    EXPECT_THROW(runner->Run(ChildPath(), Quoted({L"out:lost\\r\\n", L"sleep:200", L"out:also lost\\r\\n"}),
                             ProgramFolder()),
                 Exception);
    Sleep(400);
    fail = false;
    runner->Run(ChildPath(), Quoted({L"out:next\\r\\n"}), ProgramFolder());
    EXPECT_EQ(texts, std::vector<std::wstring>{L"next\r\n"});
}

TEST(ConsoleAppRunner, SinkThatThrowsLeavesTheToolFreeToFinish)
{
    // Whatever the caller's side raises, running out of memory included.
    const std::function<void()> failures[] = {[] { throw Exception(L"sink failed"); },
                                              [] { throw std::bad_alloc(); }};
    for (const auto& fail : failures) {
        TTempFolder folder;
        const std::wstring done = folder.Path() + L"done";
        const std::wstring broken = folder.Path() + L"broken";
        auto runner = std::make_unique<TConsoleAppRunner>(
            true, [&](TConsoleAppRunner&, const std::wstring&, TOutputKind) -> bool { fail(); return true; }, TConsoleIdleEvent{});
        bool raised = false;
        try {
            runner->Run(ChildPath(),
                        Quoted({L"ifbroken:" + broken, L"out:first\\r\\n", L"sleep:200", L"bulk:4000000:100",
                                L"line:4000000:65536", L"touch:" + done}),
                        ProgramFolder());
        } catch (...) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        EXPECT_TRUE(Exists(done)) << "the run ended before the tool";
        EXPECT_FALSE(Exists(broken)) << "the pipe was closed under the tool";
    }
}

// Handles the messages of this thread, as a modal loop does, until done answers true or 20 s have
// passed; gives done's last answer.
bool ServeMessagesUntil(const std::function<bool()>& done)
{
    for (int waited = 0; waited < 2000; ++waited) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (done())
            return true;
        Sleep(10);
    }
    return done();
}

// More than the runner reads ahead (16 MiB) and the pipe holds (1 MiB) together: a tool that writes it
// while nothing takes the output from the runner waits for room.
constexpr size_t HeavyOutput = 24'000'000;

const wchar_t OutputLost[] = L"Not enough memory to keep all of the program's output: what could not be kept was "
                             L"read and dropped, and the program ran to its end.";

// Memory that runs short on either side of the runner, on demand: in the reader, which queues what
// it reads, or where the output is put into lines and handed on. The tool is never cut off, the exit
// line shows, and the run then says in words what was lost.
TEST(ConsoleAppRunner, MemoryShortOnEitherSideNeverCutsTheToolOff)
{
    for (const auto threads : {TFailingAllocations::TThreads::Others, TFailingAllocations::TThreads::This}) {
        TTempFolder folder;
        const std::wstring done = folder.Path() + L"done";
        const std::wstring broken = folder.Path() + L"broken";
        std::vector<std::wstring> texts;
        auto runner = std::make_unique<TConsoleAppRunner>(
            false,
            [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
                texts.push_back(text);
                return true;
            },
            TConsoleIdleEvent{});
        const size_t failedBefore = TFailingAllocations::Failed();
        try {
            const TFailingAllocations failing(64 * 1024, threads);
            runner->Run(ChildPath(),
                        Quoted({L"ifbroken:" + broken, L"out:first\\r\\n", L"sleep:200", L"bulk:4000000:100",
                                L"touch:" + done, L"exit:7"}),
                        ProgramFolder());
            ADD_FAILURE() << "no loss told";
        } catch (const EConsoleAppRunner& error) {
            EXPECT_EQ(error.Message(), OutputLost);
        }
        EXPECT_GT(TFailingAllocations::Failed(), failedBefore) << "no allocation failed";
        EXPECT_TRUE(Exists(done)) << "the run ended before the tool";
        EXPECT_FALSE(Exists(broken)) << "the pipe was closed under the tool";
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), L"<< ExitCode = 7\r\n");
        EXPECT_TRUE(texts.front().starts_with(L">> ")) << "the echo line";
    }
}

TEST(ConsoleAppRunner, ModalLoopDuringAHeavyRunHoldsNothingUp)
{
    TTempFolder folder;
    const std::wstring done = folder.Path() + L"done";
    bool doneDuringLoop = false;
    bool looped = false;
    // The first idle call stands for a dialog or a menu: its loop serves the thread's messages, and
    // comes back only when the tool has written everything, far more than the runner reads ahead
    // and the pipe holds together.
    TRecordingRunner runner(true, [&](TConsoleAppRunner&) {
        if (!std::exchange(looped, true))
            doneDuringLoop = ServeMessagesUntil([&] { return Exists(done); });
        return true;
    });
    runner.Run({L"bulk:" + std::to_wstring(HeavyOutput) + L":100", L"touch:" + done});
    EXPECT_TRUE(doneDuringLoop);
    const std::wstring shown = Shown(runner.Texts);
    EXPECT_EQ(shown.size(), HeavyOutput);
    EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), L'\n')), HeavyOutput / 100);
}

TEST(ConsoleAppRunner, RunEndsWithTheToolWhileADescendantChatters)
{
    TTempFolder folder;
    const std::wstring finished = folder.Path() + L"finished";
    const std::wstring broken = folder.Path() + L"broken";
    TRecordingRunner runner(true);
    EXPECT_EQ(runner.Run({L"grandchild:ifbroken:" + broken + L";every:1500:20:tick\\r\\n;touch:" + finished,
                          L"sleep:100", L"out:tool done\\r\\n", L"exit:4"}),
              4u);
    EXPECT_FALSE(Exists(finished)) << "the run waited for the descendant";
    EXPECT_NE(Shown(runner.Texts).find(L"tool done\r\n"), std::wstring::npos);
    EXPECT_TRUE(AppearsSoon(broken)) << "the descendant's writes still go somewhere";
}

TEST(ConsoleAppRunner, RunWaitsForAToolThatClosedItsOutputEarly)
{
    TTempFolder folder;
    const std::wstring finished = folder.Path() + L"finished";
    TRecordingRunner runner;
    EXPECT_EQ(runner.Run({L"out:last words\\r\\n", L"closeout:", L"sleep:700", L"touch:" + finished, L"exit:7"}), 7u);
    EXPECT_TRUE(Exists(finished)) << "the run ended before the tool";
    EXPECT_EQ(runner.Texts.back(), L"<< ExitCode = 7\r\n");
}

struct TLateWriterCase {
    const char* Name;
    std::wstring Writer; // the descendant's step once the tool has ended
};

void PrintTo(const TLateWriterCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TLateWriterCase LateWriterCases[] = {
    {"Slow", L"every:100:10:late\\r\\n"},
    {"Flooding", L"repeat:10000000:late\\r\\n"},
};

class LateDescendant : public ::testing::TestWithParam<TLateWriterCase> {};

TEST_P(LateDescendant, NothingItWritesOnceTheToolHasEndedShows)
{
    TTempFolder folder;
    const std::wstring finished = folder.Path() + L"finished";
    const std::wstring broken = folder.Path() + L"broken";
    TRecordingRunner runner(true);
    EXPECT_EQ(runner.Run({L"grandchild:waitparent:;ifbroken:" + broken + L";" + GetParam().Writer + L";touch:" + finished,
                          L"out:tool done\\r\\n", L"exit:4"}),
              4u);
    EXPECT_EQ(Shown(runner.Texts), L"tool done\r\n");
    EXPECT_FALSE(Exists(finished)) << "the run waited for the descendant";
    EXPECT_TRUE(AppearsSoon(broken)) << "the descendant's writes still go somewhere";
}

INSTANTIATE_TEST_SUITE_P(Cases, LateDescendant, ::testing::ValuesIn(LateWriterCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ConsoleAppRunner, ToolInheritsNoOtherHandleOfItsCaller)
{
    TTempFolder folder;
    const std::wstring path = folder.Path() + L"not-for-the-tool";
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    THandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.IsOpen());
    const std::wstring value = std::to_wstring(reinterpret_cast<UINT_PTR>(file.Get()));
    TRecordingRunner runner(true);
    EXPECT_EQ(runner.Run({L"writehandle:" + value + L":reached", L"out:ran\\r\\n"}), 0u);
    file.Reset();
    EXPECT_EQ(ReadFileBytes(path), "");
    EXPECT_EQ(Shown(runner.Texts), L"ran\r\n");
}

TEST(ConsoleAppRunner, ToolReadsTheStandardInputOfItsCaller)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
    const THandle input(readEnd);
    THandle typed(writeEnd);
    SetHandleInformation(typed.Get(), HANDLE_FLAG_INHERIT, 0);
    const std::string text = "typed ahead\r\n";
    DWORD written = 0;
    WriteFile(typed.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    typed.Reset();
    const HANDLE before = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, input.Get());
    TRecordingRunner runner(true);
    runner.Run({L"echoinput:"});
    SetStdHandle(STD_INPUT_HANDLE, before);
    EXPECT_EQ(Shown(runner.Texts), L"typed ahead\r\n");
}

TEST(ConsoleAppRunner, SinkFailureNeverHoldsTheToolBackAndIsRaisedAfterTheRun)
{
    TTempFolder folder;
    const std::wstring done = folder.Path() + L"done";
    // The sink fails at the program's first line of x: from there on it is given the runner's own
    // lines only, so that what it shows is a start of the output.
    std::vector<std::wstring> texts;
    auto runner = std::make_unique<TConsoleAppRunner>(
        false,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind kind) {
            if (kind == TOutputKind::Program && text.find(L'x') != std::wstring::npos)
                throw Exception(L"failed");
            texts.push_back(text);
            return true;
        },
        TConsoleIdleEvent{});
    const std::vector<std::wstring> steps = {L"out:first\\r\\n", L"sleep:200", L"bulk:4000000:100", L"sleep:200",
                                             L"out:last\\r\\n",  L"touch:" + done, L"exit:3"};
    try {
        runner->Run(ChildPath(), Quoted(steps), ProgramFolder());
        ADD_FAILURE() << "the sink's failure was not raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), L"failed");
    }
    EXPECT_TRUE(Exists(done)) << "the run ended before the tool";
    EXPECT_EQ(texts, (std::vector<std::wstring>{Echo(steps), L"first\r\n", L"<< ExitCode = 3\r\n"}));
}

TEST(ConsoleAppRunner, SinkFailureDuringAModalLoopLeavesTheOutputFlowing)
{
    TTempFolder folder;
    const std::wstring done = folder.Path() + L"done";
    bool looped = false;
    bool doneDuringLoop = false;
    auto runner = std::make_unique<TConsoleAppRunner>(
        true, [](TConsoleAppRunner&, const std::wstring&, TOutputKind) -> bool { throw Exception(L"failed"); },
        // The first idle call stands for a dialog or a menu, open until the tool has written everything.
        [&](TConsoleAppRunner&) {
            if (!std::exchange(looped, true))
                doneDuringLoop = ServeMessagesUntil([&] { return Exists(done); });
            return true;
        });
    EXPECT_THROW(runner->Run(ChildPath(),
                             Quoted({L"sleep:300", L"out:first\\r\\n", L"bulk:" + std::to_wstring(HeavyOutput) + L":100",
                                     L"touch:" + done}),
                             ProgramFolder()),
                 Exception);
    EXPECT_TRUE(doneDuringLoop);
}

// The most private memory that the process has committed, sampled at every call of a sink.
class TMemoryWatch {
public:
    void Sample()
    {
        PROCESS_MEMORY_COUNTERS memory{};
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
        FPeak = std::max(FPeak, static_cast<size_t>(memory.PagefileUsage));
    }
    size_t Peak() const { return FPeak; }

private:
    size_t FPeak = 0;
};

TEST(ConsoleAppRunner, LineThatTheSinkRefusedIsNotKeptHoweverLongItGrows)
{
    // The sink stands for a log with room for 1 M characters: it takes the program's text until then,
    // and no more of it after.
    constexpr size_t Room = 1'000'000;
    constexpr long long LineBytes = 256LL * 1024 * 1024;
    TTempFolder folder;
    const std::wstring broken = folder.Path() + L"broken";
    size_t taken = 0;
    std::wstring ownLines;
    TMemoryWatch memory;
    memory.Sample();
    const size_t atStart = memory.Peak();
    auto runner = std::make_unique<TConsoleAppRunner>(
        false,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind kind) {
            memory.Sample();
            if (kind == TOutputKind::OwnLine) {
                ownLines += text;
                return true;
            }
            if (taken + text.size() > Room)
                taken = Room;
            else
                taken += text.size();
            return taken < Room;
        },
        TConsoleIdleEvent{});
    const std::vector<std::wstring> steps = {L"ifbroken:" + broken, L"line:" + std::to_wstring(LineBytes) + L":65536",
                                             L"exit:6"};
    EXPECT_EQ(runner->Run(ChildPath(), Quoted(steps), ProgramFolder()), 6u);
    EXPECT_FALSE(Exists(broken)) << "the pipe was closed under the tool";
    EXPECT_EQ(ownLines, Echo(steps) + L"<< ExitCode = 6\r\n");
    // The pipe's reader may hold up to 16 MiB that the sink has yet to see; the line, of 256 MiB, is
    // neither kept in bytes nor in text.
    EXPECT_LT(memory.Peak() - atStart, 96u * 1024 * 1024) << "peak " << memory.Peak() / 1024 / 1024 << " MiB";
}

TEST(ConsoleAppRunner, AfterTheToolsEndNoMoreIsReadThanThePipeCouldHold)
{
    // A descendant is in the middle of one write of 100 MB when the tool ends. The first idle call
    // holds the caller's thread until then, so that the reader's queue is full and the pipe holds the
    // descendant back: what the tool wrote has all been read, and what is left is the descendant's.
    constexpr long long Written = 100'000'000;
    TTempFolder folder;
    const std::wstring ending = folder.Path() + L"ending";
    const std::wstring broken = folder.Path() + L"broken";
    size_t shown = 0;
    bool held = false;
    auto runner = std::make_unique<TConsoleAppRunner>(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
            shown += text.size();
            return true;
        },
        [&](TConsoleAppRunner&) {
            if (!std::exchange(held, true)) {
                AppearsSoon(ending);
                Sleep(1500);
            }
            return true;
        });
    EXPECT_EQ(runner->Run(ChildPath(),
                          Quoted({L"grandchild:ifbroken:" + broken + L";line:" + std::to_wstring(Written) + L":" +
                                      std::to_wstring(Written),
                                  L"sleep:1000", L"touch:" + ending, L"exit:2"}),
                          ProgramFolder()),
              2u);
    // The reader's queue holds 16 MiB, the pipe 1 MiB.
    EXPECT_LE(shown, 18u * 1024 * 1024 + 2);
    EXPECT_TRUE(AppearsSoon(broken)) << "the descendant's write still goes somewhere";
}

TEST(ConsoleAppRunner, MessagesAreServedAsTheyCome)
{
    // Each idle call takes the thread's messages and posts one more: a run that waits for messages
    // as well as output calls it again at once, and all of them come while the program sleeps.
    TTempFolder folder;
    const std::wstring ended = folder.Path() + L"ended";
    int posted = 0;
    bool allBeforeTheEnd = false;
    TRecordingRunner runner(true, [&](TConsoleAppRunner&) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (posted < 20)
            PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
        else if (posted == 20)
            allBeforeTheEnd = !Exists(ended);
        ++posted;
        return true;
    });
    runner.Run({L"sleep:500", L"touch:" + ended});
    EXPECT_TRUE(allBeforeTheEnd);
}

TEST(ConsoleAppRunner, OutputADescendantWritesDuringTheNextRunStaysOut)
{
    TTempFolder folder;
    const std::wstring nextRunGoing = folder.Path() + L"next-run-going";
    const std::wstring written = folder.Path() + L"written";
    bool nextRun = false;
    TRecordingRunner runner(true, [&](TConsoleAppRunner&) {
        if (nextRun)
            Touch(nextRunGoing);
        return true;
    });
    runner.Run({L"grandchild:waitfor:" + nextRunGoing + L";out:late\\r\\n;touch:" + written, L"out:first\\r\\n"});
    nextRun = true;
    runner.Run({L"out:second\\r\\n", L"waitfor:" + written});
    EXPECT_TRUE(Exists(written));
    EXPECT_EQ(Shown(runner.Texts), L"second\r\n");
}

TEST(ConsoleAppRunner, LateOutputOfAGrandchildNeverReachesTheNextRun)
{
    TRecordingRunner runner(true);
    runner.Run({L"grandchild:sleep:300;out:late\\r\\n", L"out:first\\r\\n"});
    EXPECT_EQ(Joined(runner.Texts).find(L"late"), std::wstring::npos);
    Sleep(700);
    runner.Run({L"out:second\\r\\n"});
    EXPECT_EQ(runner.Texts, std::vector<std::wstring>{L"second\r\n"});
}

TEST(ConsoleAppRunner, HundredRunsNoHandleGrowthNoCrossTalk)
{
    TRecordingRunner runner(true);
    runner.Run({L"out:warm-up\\r\\n"});
    DWORD before = 0;
    GetProcessHandleCount(GetCurrentProcess(), &before);
    for (int run = 0; run < 100; ++run) {
        const std::wstring line = L"run " + std::to_wstring(run);
        runner.Run({L"out:" + line + L"\\r\\n"});
        ASSERT_EQ(runner.Texts, std::vector<std::wstring>{line + L"\r\n"});
    }
    DWORD after = 0;
    GetProcessHandleCount(GetCurrentProcess(), &after);
    EXPECT_LE(after, before + 2);
}

TEST(ConsoleAppRunner, TwoRunnersAtOnceKeepTheirOwnOutput)
{
    auto runOne = [](const std::wstring& tag, std::wstring& all) {
        TRecordingRunner runner(true);
        runner.Run({L"repeat:200:" + tag + L"\\r\\n"});
        all = Joined(runner.Texts);
    };
    std::wstring first, second;
    std::thread other(runOne, L"alpha", std::ref(first));
    runOne(L"omega", second);
    other.join();
    EXPECT_EQ(first.find(L"omega"), std::wstring::npos);
    EXPECT_EQ(second.find(L"alpha"), std::wstring::npos);
    EXPECT_NE(first.find(L"alpha"), std::wstring::npos);
    EXPECT_NE(second.find(L"omega"), std::wstring::npos);
}

TEST(ConsoleAppRunner, NoOtherProcessCanOpenOrServeItsPipe)
{
    std::vector<std::wstring> names;
    bool checked = false;
    TRecordingRunner runner(true, [&](TConsoleAppRunner& sender) {
        if (std::exchange(checked, true))
            return true;
        const std::wstring& name = sender.PipeName();
        names.push_back(name);
        const HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                          nullptr);
        EXPECT_EQ(client, INVALID_HANDLE_VALUE);
        const HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                               PIPE_UNLIMITED_INSTANCES, 16384, 16384, 0, nullptr);
        EXPECT_EQ(server, INVALID_HANDLE_VALUE);
        if (client != INVALID_HANDLE_VALUE)
            CloseHandle(client);
        if (server != INVALID_HANDLE_VALUE)
            CloseHandle(server);
        return true;
    });
    for (int run = 0; run < 2; ++run) {
        checked = false;
        runner.Run({L"sleep:200"});
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
}

TEST(ConsoleAppRunner, RunsThroughItsInterface)
{
    const std::unique_ptr<IConsoleAppRunner> runner = std::make_unique<TConsoleAppRunner>(true, TConsoleOutputEvent{}, TConsoleIdleEvent{});
    EXPECT_EQ(runner->Run(ChildPath(), Quoted({L"out:unheard\\r\\n", L"exit:5"}), ProgramFolder()), 5u);
}

} // namespace
