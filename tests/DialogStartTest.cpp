#include "CaseTables.h"
#include "TempFolder.h"
#include "u_DialogStart.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct TStartCase {
    const char* Name;
    bool Folder; // the folder browser, else the Open or Save dialog
    const wchar_t* Text;
    const wchar_t* StartFolder;
    const wchar_t* FileName;
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

// "{base}" stands for the folder that relative paths count from, without its "\", "{above}" for the one
// above it, and "{nodrive}" for a drive letter that no drive has.
const TStartCase StartCases[] = {
    {"FileEmpty", false, L"", L"", L""},
    {"FileBlank", false, L" \t ", L"", L""},
    {"FileRelative", false, L"sub\\dbRoot.v5", L"{base}\\sub", L"dbRoot.v5"},
    {"FileAbsoluteTrimmed", false, L" \t{base}\\sub\\dbRoot.v5\r\n", L"{base}\\sub", L"dbRoot.v5"},
    {"FileNotThereYet", false, L"sub\\new.v5", L"{base}\\sub", L"new.v5"},
    {"FileInMissingFolders", false, L"sub\\missing\\deeper\\new.v5", L"{base}\\sub", L"new.v5"},
    {"FileBareName", false, L"new.v5", L"{base}", L"new.v5"},
    {"FileParentSegments", false, L"sub\\..\\..\\x.v5", L"{above}", L"x.v5"},
    {"FileFieldNamesAFolder", false, L"sub", L"{base}\\sub", L""},
    {"FileFieldEndsInBackslash", false, L"sub\\missing\\", L"{base}\\sub", L""},
    {"FileQuotedWithSlashes", false, L"\"sub/dbRoot.v5\"", L"{base}\\sub", L"dbRoot.v5"},
    {"FileOnNoDrive", false, L"{nodrive}:\\data\\x.v5", L"", L"x.v5"},
    {"FolderEmpty", true, L"", L"", L""},
    {"FolderRelative", true, L"sub", L"{base}\\sub", L""},
    {"FolderWithBackslash", true, L" {base}\\sub\\ ", L"{base}\\sub", L""},
    {"FolderNotThereYet", true, L"sub\\not\\yet", L"{base}\\sub", L""},
    {"FolderNamesAFile", true, L"sub\\dbRoot.v5", L"{base}\\sub", L""},
    {"FolderParent", true, L"..", L"{above}", L""},
    {"FolderQuotedWithSlashes", true, L" \"./sub/\" ", L"{base}\\sub", L""},
    {"FolderOnNoDrive", true, L"{nodrive}:\\data", L"", L""},
};

class DialogStartTable : public ::testing::TestWithParam<TStartCase> {
protected:
    void SetUp() override
    {
        CreateFolders(Temp.Path() + L"base\\sub");
        WriteFileBytes(Temp.Path() + L"base\\sub\\dbRoot.v5", "root");
    }

    std::wstring Expand(std::wstring text) const
    {
        return ExpandNames(std::move(text), {{L"{base}", Temp.Path() + L"base"},
                                             {L"{above}", Temp.Path().substr(0, Temp.Path().size() - 1)},
                                             {L"{nodrive}", std::wstring(1, NoDrive())}});
    }

    // A letter with no drive behind it. Both views are asked: in a new Wine prefix the list of
    // drives has been seen to lack Z: while Z:\ answers.
    static wchar_t NoDrive()
    {
        const DWORD drives = GetLogicalDrives();
        for (wchar_t letter = L'Z'; letter > L'C'; --letter) {
            const wchar_t root[] = {letter, L':', L'\\', L'\0'};
            if (!(drives & (1u << (letter - L'A'))) && GetFileAttributesW(root) == INVALID_FILE_ATTRIBUTES)
                return letter;
        }
        return L'A';
    }

    TTempFolder Temp;
};

TEST_P(DialogStartTable, OpensWhereTheFieldPoints)
{
    const TStartCase& c = GetParam();
    const std::wstring base = Temp.Path() + L"base\\";
    const TDialogStart start = c.Folder ? FolderDialogStart(base, Expand(c.Text)) : FileDialogStart(base, Expand(c.Text));
    EXPECT_EQ(start.Folder, Expand(c.StartFolder));
    EXPECT_EQ(start.FileName, c.FileName);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogStartTable, ::testing::ValuesIn(StartCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
