#include "CaseTables.h"
#include "TempFolder.h"
#include "WineRunStart.h"
#include "u_CommandLine.h"
#include "u_ConsoleAppRunner.h"
#include "u_ProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

struct TToolResult {
    unsigned long ExitCode;
    std::wstring Output;
};

TToolResult RunTool(const std::wstring& params)
{
    TToolResult result{};
    auto runner = std::make_unique<TConsoleAppRunner>(
        true,
        [&](TConsoleAppRunner&, const std::wstring& text, TOutputKind) {
            result.Output += text;
            return true;
        },
        TConsoleIdleEvent{});
    result.ExitCode = WineStart::Retrying("the packer tool", [&] {
        result.Output.clear();
        return runner->Run(ProgramFolder() + L"PellwickPy\\PellwickPy.exe", params, ProgramFolder());
    });
    return result;
}

struct TBadCommandLine {
    const char* Name;
    const wchar_t* Params;
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const TBadCommandLine BadCommandLines[] = {
    {"Nothing", L""},
    {"UnknownWord", L"explode C:\\a.v5 C:\\out\\"},
    {"UnpackTooFew", L"unpack C:\\a.v5"},
    {"UnpackTooMany", L"unpack C:\\a.v5 C:\\out\\ C:\\more\\"},
    {"UnpackRelativeInput", L"unpack a.v5 C:\\out\\"},
    {"UnpackInputIsFolder", L"unpack C:\\a\\ C:\\out\\"},
    {"UnpackFolderWithoutBackslash", L"unpack C:\\a.v5 C:\\out"},
    {"UnpackRelativeFolder", L"unpack C:\\a.v5 out\\"},
    {"PackUnknownSwitch", L"pack --json C:\\in\\ C:\\a.v5"},
    {"PackMissingSwitch", L"pack C:\\in\\ C:\\a.v5"},
    {"PackFolderWithoutBackslash", L"pack --xml C:\\in C:\\a.v5"},
    {"PackOutputIsFolder", L"pack --proto C:\\in\\ C:\\out\\"},
};

class BadCommandLineTable : public ::testing::TestWithParam<TBadCommandLine> {};

TEST_P(BadCommandLineTable, RefusedOnStderrWithNonZeroCode)
{
    const TToolResult result = RunTool(GetParam().Params);
    EXPECT_EQ(result.ExitCode, 2u);
    EXPECT_TRUE(result.Output.starts_with(L"PellwickPy: ")) << ::testing::PrintToString(result.Output);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLineTable, ::testing::ValuesIn(BadCommandLines),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(PellwickPy, UnpackThenPackGivesTheOriginalBytes)
{
    std::mt19937 random(5);
    for (const size_t size : {size_t{0}, size_t{1000}, size_t{65536}, size_t{200000}}) {
        TTempFolder temp;
        std::string bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        const std::wstring input = temp.Path() + L"db Root.v5";
        const std::wstring components = temp.Path() + L"com ponents\\";
        const std::wstring output = temp.Path() + L"packed.v5";
        WriteFileBytes(input, bytes);

        const TToolResult unpacked = RunTool(L"unpack " + QuoteArgument(input) + L" " + QuoteArgument(components));
        ASSERT_EQ(unpacked.ExitCode, 0u) << ::testing::PrintToString(unpacked.Output);
        EXPECT_NE(unpacked.Output.find(L"Unpacking " + input + L"\r\n"), std::wstring::npos);
        const TToolResult packed =
            RunTool(L"pack --proto " + QuoteArgument(components) + L" " + QuoteArgument(output));
        ASSERT_EQ(packed.ExitCode, 0u) << ::testing::PrintToString(packed.Output);
        EXPECT_EQ(ReadFileBytes(output), bytes) << size;
    }
}

TEST(PellwickPy, MissingInputIsAnError)
{
    TTempFolder temp;
    const TToolResult result = RunTool(L"unpack " + temp.Path() + L"none.v5 " + temp.Path() + L"out\\");
    EXPECT_EQ(result.ExitCode, 3u);
    EXPECT_NE(result.Output.find(L"\r\nPellwickPy: Cannot open "), std::wstring::npos)
        << ::testing::PrintToString(result.Output);
}

} // namespace
