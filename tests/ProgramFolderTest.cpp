// The running program's path and folder, as a real program copied into a folder of the test gives them.
#include "CaseTables.h"
#include "TempFolder.h"
#include "WineStart.h"
#include "u_FileSystem.h"
#include "u_Handle.h"
#include "u_ProgramFolder.h"
#include "u_TextCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

struct TFolderCase {
    const char* Name;
    bool Longest; // the program's path as long as a program can be started from: MAX_PATH - 1
};

const TFolderCase FolderCases[] = {
    {"InTheTemporaryFolder", false},
    {"AtTheLongestPathThatStarts", true},
};

class ProgramFolderTable : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(ProgramFolderTable, ProgramGivesItsOwnPathWhereverItIs)
{
    const TFolderCase& c = GetParam();
    const TTempFolder temp;
    const std::wstring name = L"ScriptedChild.exe";
    std::wstring folder = temp.Path();
    if (c.Longest)
        folder += std::wstring(MAX_PATH - 1 - folder.size() - name.size() - 1, L'p') + L'\\';
    CreateFolders(folder);
    const std::wstring copy = folder + name;
    ASSERT_TRUE(CopyFileW(ExtendedLengthPath(ProgramFolder() + L"ScriptedChild.exe").c_str(),
                          ExtendedLengthPath(copy).c_str(), TRUE));
    const std::wstring report = temp.Path() + L"self.txt";
    std::wstring commandLine = L"\"" + copy + L"\" \"self:" + report + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(WineStart::CreateRetrying("a copy of the test child", [&] {
        return CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &started) != FALSE;
    }));
    const THandle process(started.hProcess);
    const THandle thread(started.hThread);
    ASSERT_EQ(WaitForSingleObject(process.Get(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(ReadFileBytes(report), ToUtf8(copy));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFolderTable, ::testing::ValuesIn(FolderCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ProgramFolder, IsTheFolderOfTheProgramsPath)
{
    const std::wstring path = ProgramPath();
    EXPECT_EQ(ProgramFolder() + L"ProgramFolderTest.exe", path);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
