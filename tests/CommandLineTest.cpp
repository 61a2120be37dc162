#include "u_CommandLine.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <random>
#include <vector>

namespace {

// What the platform's own parser makes of a command line, the program's name dropped.
std::vector<std::wstring> ParseArguments(const std::wstring& arguments)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW((L"\"C:\\app\\PellwickPy.exe\" " + arguments).c_str(), &count);
    std::vector<std::wstring> result(words + 1, words + count);
    LocalFree(words);
    return result;
}

std::wstring RandomPath(std::mt19937& random)
{
    static const wchar_t alphabet[] = {L'a', L'Z', L'0', L' ', L'\t', L'"', L'\\', L'\\', L'.', L'\u00e9',
                                       L'\u20ac', L'\u65e5', L'-'};
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> length(1, 24);
    std::wstring path = random() % 2 ? L"C:\\" : L"\\\\server\\share\\";
    for (int i = length(random); i > 0; --i)
        path += alphabet[pick(random)];
    path.append(random() % 4, L'\\');
    return path;
}

TEST(QuoteArgument, PlainPathsStayUnchanged)
{
    EXPECT_EQ(QuoteArgument(L"C:\\data\\out\\"), L"C:\\data\\out\\");
    EXPECT_EQ(QuoteArgument(L"C:\\a b\\"), L"\"C:\\a b\\\\\"");
    EXPECT_EQ(QuoteArgument(L"C:\\say \"hi\\\"\\"), L"\"C:\\say \\\"hi\\\\\\\"\\\\\"");
}

TEST(QuoteArgument, PlatformParserReadsBackEveryPath)
{
    std::mt19937 random(20261221);
    for (int round = 0; round < 4000; ++round) {
        const std::vector<std::wstring> words = {L"pack", L"--proto", RandomPath(random), RandomPath(random)};
        std::wstring line;
        for (const auto& word : words)
            line += (line.empty() ? L"" : L" ") + QuoteArgument(word);
        ASSERT_EQ(ParseArguments(line), words) << "command line: " << ::testing::PrintToString(line);
    }
}

} // namespace
