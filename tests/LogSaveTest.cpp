// Saving the log: the file's bytes, its failures, and Ctrl+S through the system's Save dialog.
#include "ContextMenu.h"
#include "DialogCatcher.h"
#include "MainWindowFixture.h"
#include "u_Exception.h"
#include "u_FileSystem.h"
#include "u_Handle.h"
#include "u_Log.h"
#include "u_SystemText.h"
#include "u_TextCodec.h"
#include "u_TextFile.h"
#include "u_TextCopy.h"
#include "u_TextSave.h"
#include "WindowQueries.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The log's text model holding the lines.
TLogText TextOf(const std::vector<std::wstring>& lines)
{
    TLogText text;
    for (size_t i = 0; i < lines.size(); ++i)
        text.Append(i == 0 ? lines[i] : L"\r\n" + lines[i]);
    return text;
}

// The names in a folder, but "." and "..".
std::vector<std::wstring> FolderNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// "Ünïcødé 日本 😀" and the rest, as UTF-8 bytes.
const std::vector<std::wstring> NonAsciiLines = {L">> unpack", L"\u00dcn\u00efc\u00f8d\u00e9 \u65e5\u672c \U0001F600", L"",
                                                 L"<< ExitCode = 0"};
const char NonAsciiBytes[] = ">> unpack\r\n\xc3\x9cn\xc3\xaf""c\xc3\xb8""d\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"
                             "\r\n\r\n<< ExitCode = 0";

TEST(SaveTextFile, WritesTheLinesAsUtf8WithCrLf)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    SaveTextFile(TextOf(NonAsciiLines), path);
    EXPECT_EQ(ReadFileBytes(path), NonAsciiBytes);
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{L"Pellwick.log.txt"});
}

TEST(SaveTextFile, ReplacesAFileOfThatName)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    WriteFileBytes(path, std::string(100000, 'x'));
    SaveTextFile(TextOf({L"short"}), path);
    EXPECT_EQ(ReadFileBytes(path), "short");
}

TEST(SaveTextFile, KeepsAPairOfSurrogatesWholeInALongLine)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"long.txt";
    // The pair straddles where a long line is cut for conversion.
    const std::wstring line = std::wstring(65535, L'a') + L"\U0001F600" + std::wstring(70000, L'b');
    SaveTextFile(TextOf({line, L"end"}), path);
    EXPECT_EQ(ReadFileBytes(path), std::string(65535, 'a') + "\xf0\x9f\x98\x80" + std::string(70000, 'b') + "\r\nend");
}

struct TFailureCase {
    const char* Name;
    const wchar_t* Target; // in the temporary folder
    DWORD Error; // whose system text the message gives
};

void PrintTo(const TFailureCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TFailureCase FailureCases[] = {
    {"FolderMissing", L"missing\\Pellwick.log.txt", ERROR_PATH_NOT_FOUND},
    // The text is written in full before the rename fails: its file must go too.
    {"TargetIsAFolder", L"folder", ERROR_ACCESS_DENIED},
    // A device's name, which the system would open as the device, or make a file that no program
    // can open or delete.
    {"Nul", L"NUL", ERROR_INVALID_NAME},
    {"ConWithExtension", L"con.txt", ERROR_INVALID_NAME},
    {"AuxLowerCase", L"aux", ERROR_INVALID_NAME},
    {"Com1WithExtension", L"COM1.log", ERROR_INVALID_NAME},
    {"PrnWithExtension", L"prn.txt", ERROR_INVALID_NAME},
    {"LptTrailingDotsAndBlanks", L"Lpt9 .log. .", ERROR_INVALID_NAME},
};

class SaveTextFileFailure : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(SaveTextFileFailure, SaysWhyWithThePathAndLeavesNoFile)
{
    const TFailureCase& c = GetParam();
    const TTempFolder temp;
    CreateFolders(temp.Path() + L"folder");
    const std::wstring path = temp.Path() + c.Target;
    try {
        SaveTextFile(TextOf(NonAsciiLines), path);
        FAIL() << "saved";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), L"Cannot save " + path + L": " + SystemErrorText(c.Error, path));
    }
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{L"folder"});
    EXPECT_TRUE(FolderNames(temp.Path() + L"folder\\").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveTextFileFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Names the system takes, which a save must take too.
struct TNameCase {
    const char* Name;
    std::wstring FileName;
};

void PrintTo(const TNameCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TNameCase NameCases[] = {
    {"LongestName", std::wstring(251, L'n') + L".txt"},
    {"NameOf247", std::wstring(243, L'n') + L".txt"},
    {"LongNameWithoutExtension", std::wstring(255, L'n')},
    {"LikeADeviceButNone", L"console.nul.txt"},
    {"DotsAndBlanksInside", L"a . b..log"},
    {"LongUnicodeName", std::wstring(80, L'\u00e9') + L".txt"},
};

class SaveTextFileName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SaveTextFileName, SavesUnderThatNameAndLeavesNoOtherFile)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + GetParam().FileName;
    SaveTextFile(TextOf(NonAsciiLines), path);
    EXPECT_EQ(ReadFileBytes(path), NonAsciiBytes);
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{GetParam().FileName});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveTextFileName, ::testing::ValuesIn(NameCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// What the log's owner does to the log while a save of it goes on, on the save's own thread.
struct TChangeCase {
    const char* Name;
    const wchar_t* EndOfText; // after the lines that the save finds
    void (*Change)(TLog& log, int round);
};

void PrintTo(const TChangeCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TChangeCase ChangeCases[] = {
    {"Nothing", L"", [](TLog&, int) {}},
    {"LinesFollow", L"last", [](TLog& log, int round) {
         log.Append(L"\r\nline " + std::to_wstring(round) + std::wstring(500, L'+'));
     }},
    {"LastLineRewritten", L"progress", [](TLog& log, int round) {
         log.Append(L"\rprogress " + std::to_wstring(round));
     }},
    {"ClearedThenFilled", L"last", [](TLog& log, int round) {
         if (round == 0)
             log.Clear();
         log.Append(std::wstring(500, L'-') + L"\r\n");
     }},
    {"ClearedAgainAndAgain", L"", [](TLog& log, int round) {
         log.Clear();
         log.Append(L"cleared " + std::to_wstring(round) + L"\r\nand filled\rover");
     }},
};

class LogChangedDuringSave : public ::testing::TestWithParam<TChangeCase> {};

// The file holds what the log held when the save began, however the log changed meanwhile.
TEST_P(LogChangedDuringSave, SavesTheTextAsItWasAtTheStart)
{
    const TChangeCase& c = GetParam();
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    std::wstring content;
    for (int line = 0; line < 20'000; ++line)
        content += L"line " + std::to_wstring(line) + L" \u00e9\U0001F600 " + std::wstring(400, L'x') + L"\r\n";
    content += c.EndOfText;
    TLog log;
    log.Append(content);
    const std::string expected = ToUtf8(content);

    const THandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    log.Save(path, [event = ended.Get()] { SetEvent(event); });
    EXPECT_TRUE(log.Saving());
    int rounds = 0;
    while (WaitForSingleObject(ended.Get(), 0) == WAIT_TIMEOUT && rounds < 1'000'000)
        c.Change(log, rounds++);
    log.SaveEnded();
    EXPECT_FALSE(log.Saving());
    EXPECT_EQ(ReadFileBytes(path), expected) << rounds << " changes during the save";
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{L"Pellwick.log.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, LogChangedDuringSave, ::testing::ValuesIn(ChangeCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Told of the end before the save has ended, the log neither waits for it nor lets it go.
TEST(TextSave, AnEndThatHasNotComeChangesNothing)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    std::wstring content;
    for (int line = 0; line < 40'000; ++line)
        content += L"line " + std::to_wstring(line) + L' ' + std::wstring(400, L'x') + L"\r\n";
    TLog log;
    log.Append(content);
    const THandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    log.Save(path, [event = ended.Get()] { SetEvent(event); });
    log.SaveEnded();
    EXPECT_TRUE(log.Saving()) << "waited for the save";
    EXPECT_EQ(WaitForSingleObject(ended.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the save ended too soon to tell";
    WaitForSingleObject(ended.Get(), INFINITE);
    log.SaveEnded();
    EXPECT_FALSE(log.Saving());
    EXPECT_EQ(ReadFileBytes(path), ToUtf8(content));
}

// A Clear during a save hands the lines to the save, and counts as a clear: a copy made in pieces
// meanwhile starts again.
TEST(TextSave, AClearDuringASaveCountsAsAClear)
{
    const TTempFolder temp;
    TLog log;
    log.SetLimit(1000);
    log.Append(L"one\r\ntwo\r\nthree\r\n");
    TTextCopy copy(log.Text(), {}, log.Text().End());
    std::wstring room(copy.Length(), L'#');
    ASSERT_EQ(copy.Next(log.Text(), room.data(), 4), TTextCopy::TStep::More);
    const THandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    log.Save(temp.Path() + L"Pellwick.log.txt", [event = ended.Get()] { SetEvent(event); });
    log.Clear();
    log.Append(L"one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(log.Text().Clears(), 1U);
    EXPECT_EQ(log.Text().Limit(), 1000U);
    EXPECT_EQ(copy.Next(log.Text(), room.data(), 4), TTextCopy::TStep::Again);
    WaitForSingleObject(ended.Get(), INFINITE);
    log.SaveEnded();
}

TEST(TextSave, RaisesWhatTheSaveFailedWith)
{
    const TTempFolder temp;
    TLogText text;
    text.Append(L"log");
    TTextSave save(text, temp.Path() + L"nul.txt", [] {});
    try {
        save.Finish();
        FAIL() << "saved";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), L"Cannot save " + temp.Path() + L"nul.txt: " +
                                       SystemErrorText(ERROR_INVALID_NAME, temp.Path() + L"nul.txt"));
    }
    EXPECT_TRUE(FolderNames(temp.Path()).empty());
}

std::string SaveFailure(const std::wstring& path)
{
    try {
        SaveTextFile(TextOf({L"new"}), path);
    } catch (const Exception& error) {
        return ToUtf8(error.Message());
    }
    return "saved";
}

TEST(SaveTextFile, RefusesAReadOnlyFileAndLeavesIt)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    WriteFileBytes(path, "old");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(SaveFailure(path), ToUtf8(L"Cannot save " + path + L": " + SystemErrorText(ERROR_ACCESS_DENIED, path)));
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{L"Pellwick.log.txt"});
}

struct TAttributeCase {
    const char* Name;
    DWORD Attributes; // of the file that the save replaces
};

void PrintTo(const TAttributeCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TAttributeCase AttributeCases[] = {
    {"Hidden", FILE_ATTRIBUTE_HIDDEN},
    {"Archive", FILE_ATTRIBUTE_ARCHIVE},
    {"HiddenArchive", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
    {"System", FILE_ATTRIBUTE_SYSTEM},
};

class SaveTextFileAttributes : public ::testing::TestWithParam<TAttributeCase> {};

TEST_P(SaveTextFileAttributes, AReplacedFileKeepsItsAttributes)
{
    const TAttributeCase& c = GetParam();
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    WriteFileBytes(path, "old");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.Attributes));
    const DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD before = GetFileAttributesW(path.c_str()) & kept;
    ASSERT_EQ(before & c.Attributes, c.Attributes);
    SaveTextFile(TextOf({L"new"}), path);
    EXPECT_EQ(ReadFileBytes(path), "new");
    // A changed file is marked for the next backup.
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & kept, before | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{L"Pellwick.log.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveTextFileAttributes, ::testing::ValuesIn(AttributeCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(SaveTextFile, AReplaceThatFailsKeepsTheOldFile)
{
    const TTempFolder temp;
    const std::wstring path = temp.Path() + L"Pellwick.log.txt";
    WriteFileBytes(path, "old");
    {
        // Another program holds the file open and lets nobody else at it.
        const THandle held(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.IsOpen());
        EXPECT_TRUE(SaveFailure(path).starts_with(ToUtf8(L"Cannot save " + path + L": ")));
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::wstring>{L"Pellwick.log.txt"});
}

void HoldCtrl(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = static_cast<BYTE>(down ? 0x80 : 0);
    SetKeyboardState(keys);
}

// Through the message loop, where the window's shortcuts are.
void PressCtrlS(HWND window)
{
    HoldCtrl(true);
    PostMessageW(window, WM_KEYDOWN, 'S', 1);
    Application().ProcessMessages();
    HoldCtrl(false);
}

struct TSaveCase {
    const char* Name;
    int Page;
    // The page's fields, relative to the temporary folder, where the folders "in", "out" and "packed"
    // exist: the input (a file on Unpack, a folder on Pack), then the output.
    const wchar_t* Input;
    const wchar_t* Output;
    const wchar_t* SavedIn;
    bool FromTheMenu = false; // "Save Log As..." in the log's context menu, else Ctrl+S
};

void PrintTo(const TSaveCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TSaveCase SaveCases[] = {
    // Not among the components, which Pack takes as its input.
    {"UnpackInputFilesFolder", 0, L"in\\dbRoot.v5", L"out", L"in\\"},
    {"UnpackNearestFolderThatExists", 0, L"in\\gone\\deeper\\dbRoot.v5", L"out", L"in\\"},
    {"PackOutputFilesFolder", 1, L"out", L"packed\\dbRoot.v5", L"packed\\"},
    {"PackNearestFolderThatExists", 1, L"out", L"packed\\new\\dbRoot.v5", L"packed\\"},
    {"FromTheContextMenu", 0, L"in\\dbRoot.v5", L"out", L"in\\", true},
};

using LogSaveTest = MainWindowTest;

class LogSaveTable : public MainWindowTest, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(LogSaveTable, SavesTheLogBesideTheShownPagesFile)
{
    const TSaveCase& c = GetParam();
    for (const wchar_t* folder : {L"in", L"out", L"packed"})
        CreateFolders(Temp.Path() + folder);
    Type(c.Page == 0 ? static_cast<TControl&>(Form->edtOpenFileUnpack) : Form->diredtPack, Temp.Path() + c.Input);
    Type(c.Page == 0 ? static_cast<TControl&>(Form->diredtUnpack) : Form->edtOutFilePack, Temp.Path() + c.Output);
    ClickTab(c.Page);
    for (const std::wstring& line : NonAsciiLines)
        Form->mmoLog.Append(line == NonAsciiLines.front() ? line : L"\r\n" + line);
    std::vector<TDialogCatcher::TSeen> seen;
    {
        const TDialogCatcher catcher;
        if (c.FromTheMenu)
            ChooseFromContextMenu(Form->mmoLog.Handle(), 'S');
        else
            PressCtrlS(Form->mmoLog.Handle());
        seen = catcher.Seen();
    }
    ASSERT_EQ(seen.size(), 1u);
    LetTheSaveEnd();
    EXPECT_EQ(ReadFileBytes(Temp.Path() + c.SavedIn + L"Pellwick.log.txt"), NonAsciiBytes);
}

TEST_F(LogSaveTest, SavingDuringARunSavesWhatTheLogHoldsThen)
{
    const std::wstring go = Temp.Path() + L"go";
    const std::wstring saved = Temp.Path() + L"Pellwick.log.txt"; // beside the input file
    CreateFolders(Temp.Path() + L"out");
    Script(L"out:before the save\\r\\n\nwaitfor:" + go + L"\nout:after the save\\r\\n\nexit:0");
    FillUnpack();
    const TDialogCatcher catcher;
    // Ctrl is held on the window's thread, where the log reads it.
    HoldCtrl(true);
    const std::wstring before = Echo(UnpackParams()) + L"before the save\r\n";
    std::thread user = Later(100, [&] {
        // Saved once the first line is in the log; the window's thread answers while the tool runs.
        const HWND log = Form->mmoLog.Handle();
        for (int waited = 0; waited < 10000 && static_cast<size_t>(SendMessageW(log, WM_GETTEXTLENGTH, 0, 0)) < before.size();
             waited += 20)
            Sleep(20);
        PostMessageW(log, WM_KEYDOWN, 'S', 1);
        for (int waited = 0; waited < 10000 && !FileExists(saved); waited += 20)
            Sleep(20);
        WriteFileBytes(go, "");
    });
    Click(Form->btnRun);
    HoldCtrl(false);
    user.join();
    LetTheSaveEnd();
    EXPECT_EQ(ReadFileBytes(saved), ToUtf8(before));
    EXPECT_EQ(Form->mmoLog.Line(2), L"after the save");
}

// The save ends on a thread of its own: its failure is reported on the window's, once it is known.
TEST_F(LogSaveTest, AFailedSaveIsReportedWhenItEnds)
{
    const std::wstring path = Temp.Path() + L"missing\\Pellwick.log.txt";
    Form->mmoLog.Append(L"log");
    std::vector<TDialogCatcher::TSeen> seen;
    {
        const TDialogCatcher catcher;
        Form->mmoLog.SaveTo(path);
        EXPECT_TRUE(Form->mmoLog.Saving());
        LetTheSaveEnd();
        seen = catcher.Seen();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, L"Cannot save " + path + L": " + SystemErrorText(ERROR_PATH_NOT_FOUND, path) + L".");
    EXPECT_FALSE(FileExists(path));
}

// One save at a time: the menu offers the next once this one has ended.
TEST_F(LogSaveTest, SaveLogAsIsGreyedWhileASaveGoesOn)
{
    Form->mmoLog.Append(L"log");
    const auto saveItem = [this] {
        const std::vector<TMenuItemSeen> items = ContextMenuItems(Form->mmoLog.Handle());
        return items.empty() ? TMenuItemSeen{} : items.back();
    };
    Form->mmoLog.SaveTo(Temp.Path() + L"Pellwick.log.txt");
    EXPECT_EQ(saveItem(), (TMenuItemSeen{L"&Save Log As...\tCtrl+S", true}));
    LetTheSaveEnd();
    EXPECT_EQ(saveItem(), (TMenuItemSeen{L"&Save Log As...\tCtrl+S", false}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LogSaveTable, ::testing::ValuesIn(SaveCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
