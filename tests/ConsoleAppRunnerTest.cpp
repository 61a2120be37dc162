#include "TempFolder.h"
#include "u_ConsoleAppRunner.h"
#include "u_SystemText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>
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

// A runner whose sink keeps every text it is handed.
struct TRecordingRunner {
    explicit TRecordingRunner(bool quiet = false, TConsoleIdleEvent onIdle = {})
        : Runner(TConsoleAppRunner::Create(
              quiet, [this](TConsoleAppRunner&, const std::wstring& text) { Texts.push_back(text); },
              std::move(onIdle)))
    {
    }

    unsigned long Run(const std::vector<std::wstring>& steps, const std::wstring& workDir = ProgramFolder())
    {
        Texts.clear();
        return Runner->Run(ChildPath(), Quoted(steps), workDir);
    }

    std::vector<std::wstring> Texts;
    TInterfacePtr<TConsoleAppRunner> Runner;
};

std::wstring Echo(const std::vector<std::wstring>& steps, const std::wstring& workDir = ProgramFolder())
{
    return L">> " + ChildPath() + L" " + Quoted(steps) + L" [" + workDir + L"]\r\n\r\n";
}

struct TChunkCase {
    const char* Name;
    std::vector<std::wstring> Steps;
    std::vector<std::wstring> Expected; // what a quiet runner hands its sink
};

void PrintTo(const TChunkCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TChunkCase ChunkCases[] = {
    {"WholeLines", {L"out:one\\r\\ntwo\\r\\n"}, {L"one\r\ntwo\r\n\r\n"}},
    {"CrCrLfMended", {L"out:a\\r\\r\\nb\\r\\n"}, {L"a\r\nb\r\n\r\n"}},
    {"NulBytesDroppedNothingElse", {L"out:x\\0y\\0\\0z\\r\\nafter\\r\\n"}, {L"xyz\r\nafter\r\n\r\n"}},
    {"NoFinalLineBreak", {L"out:tail"}, {L"tail\r\n"}},
    {"PartLineHeldUntilComplete", {L"out:par", L"out:tial\\r\\n"}, {L"partial\r\n\r\n"}},
    {"PartLineGoesOutWhenQuiet", {L"out:a\\r\\nhalf", L"sleep:300", L"out:rest\\r\\n"},
     {L"a\r\n\r\n", L"half\r\n", L"rest\r\n\r\n"}},
    {"StderrSharesThePipe", {L"err:oops\\r\\n"}, {L"oops\r\n\r\n"}},
    {"AnsiCodePageDecoded", {L"out:caf\\xe9\\r\\n"}, {L"caf\u00e9\r\n\r\n"}},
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

TEST(ConsoleAppRunner, EchoLinesAndExitLine)
{
    TRecordingRunner runner;
    const std::vector<std::wstring> steps = {L"out:first\\r\\n", L"sleep:150", L"out:second\\r\\n"};
    TTempFolder workDir;
    EXPECT_EQ(runner.Run(steps, workDir.Path()), 0u);
    EXPECT_EQ(runner.Texts, (std::vector<std::wstring>{Echo(steps, workDir.Path()), L"first\r\n\r\n",
                                                       L"second\r\n\r\n", L"<< ExitCode = 0\r\n\r\n"}));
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
        EXPECT_EQ(runner.Texts.back(), L"<< ExitCode = " + std::to_wstring(expected) + L"\r\n\r\n");
    }
}

TEST(ConsoleAppRunner, LargeOutputArrivesWholeInLineChunks)
{
    TRecordingRunner runner(true);
    runner.Run({L"bulk:1000000:100"});
    ASSERT_GT(runner.Texts.size(), 1u);
    size_t bytes = 0;
    for (const auto& text : runner.Texts) {
        ASSERT_TRUE(text.ends_with(L"\r\n\r\n"));
        bytes += text.size() - 2;
    }
    EXPECT_EQ(bytes, 1000000u);
}

TEST(ConsoleAppRunner, OverlongLineGoesOutInFullBuffers)
{
    TRecordingRunner runner(true);
    runner.Run({L"repeat:5000:xxxxxxxxxx", L"out:\\r\\r\\nend\\r\\n"});
    ASSERT_GE(runner.Texts.size(), 3u);
    std::wstring all;
    for (const auto& text : runner.Texts) {
        ASSERT_TRUE(text.ends_with(L"\r\n"));
        all += text.substr(0, text.size() - 2);
    }
    EXPECT_EQ(all, std::wstring(50000, L'x') + L"\r\nend\r\n");
}

TEST(ConsoleAppRunner, QuietRunnerSendsOnlyTheChildsOutput)
{
    TRecordingRunner runner(true);
    EXPECT_EQ(runner.Run({L"out:only\\r\\n", L"exit:3"}), 3u);
    EXPECT_EQ(runner.Texts, std::vector<std::wstring>{L"only\r\n\r\n"});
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
    const std::wstring programs[] = {folder.Path() + L"missing.exe", folder.Path() + L"not-a-program.exe"};
    TRecordingRunner runner;
    for (const auto& program : programs) {
        try {
            runner.Runner->Run(program, L"", folder.Path());
            ADD_FAILURE() << "started " << ::testing::PrintToString(program);
        } catch (const EConsoleAppRunner& error) {
            EXPECT_TRUE(error.Message().starts_with(L"CreateProcess Fail! ")) << error.what();
            EXPECT_GT(error.Message().size(), 20u) << "no system text";
        }
        EXPECT_TRUE(runner.Texts.empty());
    }
}

TEST(ConsoleAppRunner, SinkExceptionLeavesRunAndRunnerStaysUsable)
{
    bool fail = true;
    std::vector<std::wstring> texts;
    auto runner = TConsoleAppRunner::Create(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text) {
            if (fail)
                throw Exception(L"sink failed");
            texts.push_back(text);
        },
        {});
    EXPECT_THROW(runner->Run(ChildPath(), Quoted({L"out:lost\\r\\n", L"sleep:200", L"out:also lost\\r\\n"}),
                             ProgramFolder()),
                 Exception);
    Sleep(400);
    fail = false;
    runner->Run(ChildPath(), Quoted({L"out:next\\r\\n"}), ProgramFolder());
    EXPECT_EQ(texts, std::vector<std::wstring>{L"next\r\n\r\n"});
}

TEST(ConsoleAppRunner, LateOutputOfAGrandchildNeverReachesTheNextRun)
{
    TRecordingRunner runner(true);
    runner.Run({L"grandchild:sleep:300;out:late\\r\\n", L"out:first\\r\\n"});
    EXPECT_EQ(Joined(runner.Texts).find(L"late"), std::wstring::npos);
    Sleep(700);
    runner.Run({L"out:second\\r\\n"});
    EXPECT_EQ(runner.Texts, std::vector<std::wstring>{L"second\r\n\r\n"});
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
        ASSERT_EQ(runner.Texts, std::vector<std::wstring>{line + L"\r\n\r\n"});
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
    TRecordingRunner a, b;
    EXPECT_NE(a.Runner->PipeName(), b.Runner->PipeName());
    const std::wstring& name = a.Runner->PipeName();
    const HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    EXPECT_EQ(client, INVALID_HANDLE_VALUE);
    const HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                           16384, 16384, 0, nullptr);
    EXPECT_EQ(server, INVALID_HANDLE_VALUE);
    if (client != INVALID_HANDLE_VALUE)
        CloseHandle(client);
    if (server != INVALID_HANDLE_VALUE)
        CloseHandle(server);
}

TEST(ConsoleAppRunner, ReferenceCountedThroughItsInterface)
{
    TInterfacePtr<IConsoleAppRunner> runner = TConsoleAppRunner::Create(true, {}, {});
    IUnknown* unknown = nullptr;
    ASSERT_EQ(runner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown->Release(), 1u);
    void* other = nullptr;
    EXPECT_EQ(runner->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(runner->Run(ChildPath(), Quoted({L"out:unheard\\r\\n", L"exit:5"}), ProgramFolder()), 5u);
}

TEST(SystemErrorText, TrimmedPlatformMessage)
{
    const std::wstring text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_GT(text.back(), L' ');
    EXPECT_NE(text.back(), L'.');
}

} // namespace
