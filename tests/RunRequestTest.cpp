#include "CaseTables.h"
#include "TempFolder.h"
#include "u_Exception.h"
#include "u_RunRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include <windows.h>
#include <winioctl.h>

namespace {

// A program folder with the packer tool in place, and a few real files and folders around it.
class RunRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App = Temp.Path() + L"app\\";
        CreateFolders(App + L"PellwickPy");
        WriteFileBytes(App + L"PellwickPy\\PellwickPy.exe", "MZ");
        WriteFileBytes(App + L"dbRoot.v5", "root");
        CreateFolders(App + L"components");
        CreateFolders(App + L"with blank");
        WriteFileBytes(App + L"with blank\\db Root.v5", "root");
        CreateFolders(Temp.Path() + L"beside");
        WriteFileBytes(Temp.Path() + L"beside\\dbRoot.v5", "root");
        WriteFileBytes(App + L"\u00dcnic\u00f8de \u65e5\u672c.v5", "root");
    }

    // In a field or a result, "{app}" stands for the program folder, "{temp}" for the folder above it,
    // "{drive}" for its drive root, "{long}" for a relative folder path longer than any command line.
    std::wstring Expand(std::wstring text) const
    {
        return ExpandNames(std::move(text), {{L"{app}", App},
                                             {L"{temp}", Temp.Path()},
                                             {L"{drive}", App.substr(0, 3)},
                                             {L"{long}", LongFolder()}});
    }

    static std::wstring LongFolder()
    {
        std::wstring folder;
        while (folder.size() <= 32'767)
            folder += std::wstring(199, L'x') + L'\\';
        return folder;
    }

    TTempFolder Temp;
    std::wstring App;
};

enum class Expect { Message, Params, Assertion };

struct TRequestCase {
    const char* Name;
    int Page;
    const wchar_t* UnpackIn;
    const wchar_t* UnpackOut;
    const wchar_t* PackIn;
    const wchar_t* PackOut;
    int Type;
    Expect Kind;
    const wchar_t* Result; // the message or the argument string
};

// NOLINTNEXTLINE(misc-unused-using-decls): GoogleTest finds it here, beside the cases' types.
using CaseTables::PrintTo;

const wchar_t NoInput[] = L"Please, select input dbRoot.v5 file first!";
const wchar_t NoOutFolder[] = L"Please, set output folder first!";
const wchar_t NoOutFile[] = L"Please, set output file name first!";
const wchar_t NoComponents[] = L"Please, set folder with components first!";

const TRequestCase RequestCases[] = {
    // Unpack: every message, in the order they are checked.
    {"UnpackEmptyInput", 0, L"", L"", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackBlankInput", 0, L" \t ", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackMissingInput", 0, L"nothing.v5", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputIsFolder", 0, L"components", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackEmptyOutput", 0, L"dbRoot.v5", L"  ", L"", L"", 0, Expect::Message, NoOutFolder},
    // Unpack: how paths resolve.
    {"BareFileNameAndRelativeFolder", 0, L"dbRoot.v5", L"out", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}out\\"},
    {"TrimsBlanksTabsAndControls", 0, L" \t\x01" L"dbRoot.v5\r\n ", L"\x1f out \t", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}out\\"},
    {"AbsoluteFolderGetsBackslash", 0, L"dbRoot.v5", L"D:\\data", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 D:\\data\\"},
    {"AbsoluteFolderKeepsBackslash", 0, L"dbRoot.v5", L"D:\\data\\", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 D:\\data\\"},
    {"ParentSegments", 0, L"..\\beside\\dbRoot.v5", L"..\\x", L"", L"", 0, Expect::Params,
     L"unpack {temp}beside\\dbRoot.v5 {temp}x\\"},
    {"DotSegmentsAndDoubledBackslashes", 0, L".\\components\\..\\dbRoot.v5", L"a\\\\.\\b\\..\\c", L"", L"", 0,
     Expect::Params, L"unpack {app}dbRoot.v5 {app}a\\c\\"},
    {"ParentNeverAboveRoot", 0, L"dbRoot.v5", L"D:\\..\\..\\x", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 D:\\x\\"},
    {"RootRelativeStartsAtProgramDrive", 0, L"dbRoot.v5", L"\\top\\x", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {drive}top\\x\\"},
    {"UncFolderStandsAlone", 0, L"dbRoot.v5", L"\\\\server\\share\\a\\..\\b", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 \\\\server\\share\\b\\"},
    {"UncParentStopsAtShare", 0, L"dbRoot.v5", L"\\\\server\\share\\..\\..\\b", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 \\\\server\\share\\b\\"},
    {"BlankPathsAreQuoted", 0, L"with blank\\db Root.v5", L"out dir", L"", L"", 0, Expect::Params,
     L"unpack \"{app}with blank\\db Root.v5\" \"{app}out dir\\\\\""},
    {"UnicodeFileName", 0, L"\u00dcnic\u00f8de \u65e5\u672c.v5", L"\u00f8ut", L"", L"", 0, Expect::Params,
     L"unpack \"{app}\u00dcnic\u00f8de \u65e5\u672c.v5\" {app}\u00f8ut\\"},
    // What users paste: Explorer's quoted paths, and forward slashes as Windows reads them.
    {"QuotedPaths", 0, L" \"dbRoot.v5\" ", L"\"out dir\"", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 \"{app}out dir\\\\\""},
    {"QuotesOnlyAreAnEmptyField", 0, L"\"\"", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"ForwardSlashesRelative", 0, L"./components/../dbRoot.v5", L"a/b/", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}a\\b\\"},
    {"ForwardSlashRootRelative", 0, L"dbRoot.v5", L"/top/x", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {drive}top\\x\\"},
    {"ForwardSlashesUnc", 0, L"dbRoot.v5", L"//server/share/x", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 \\\\server\\share\\x\\"},
    {"ForwardSlashesAfterDrive", 0, L"dbRoot.v5", L"C:/data/x", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 C:\\data\\x\\"},
    // A file field naming a folder or a drive is ordinary input: the field's own message.
    {"FileFieldEndingInBackslash", 0, L"components\\", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"FileFieldEndingInColon", 0, L"D:", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"FileFieldAbsoluteFolder", 0, L"{app}components\\", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"FileFieldProgramDrive", 0, L"{drive}", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"FileFieldDriveOnly", 0, L"C:", L"out", L"", L"", 0, Expect::Message, NoInput},
    // Pack: the output file is checked before the input folder.
    {"PackBothEmpty", 1, L"", L"", L"", L"", 0, Expect::Message, NoOutFile},
    {"PackEmptyInput", 1, L"", L"", L" ", L"new.v5", 0, Expect::Message, NoComponents},
    {"PackMissingInput", 1, L"", L"", L"nowhere", L"new.v5", 0, Expect::Message, NoComponents},
    {"PackInputIsFile", 1, L"", L"", L"dbRoot.v5", L"new.v5", 0, Expect::Message, NoComponents},
    {"PackXml", 1, L"", L"", L"components", L"new.v5", 0, Expect::Params,
     L"pack --xml {app}components\\ {app}new.v5"},
    {"PackProto", 1, L"", L"", L" components\\ ", L"..\\out\\new.v5", 1, Expect::Params,
     L"pack --proto {app}components\\ {temp}out\\new.v5"},
    {"PackQuotedFolderEndsInTwoBackslashes", 1, L"", L"", L"with blank", L"new file.v5", 0, Expect::Params,
     L"pack --xml \"{app}with blank\\\\\" \"{app}new file.v5\""},
    {"PackUncOutputFile", 1, L"", L"", L"components", L"\\\\server\\share\\out.v5", 1, Expect::Params,
     L"pack --proto {app}components\\ \\\\server\\share\\out.v5"},
    {"PackQuotedPaths", 1, L"", L"", L"\"with blank\"", L"\"D:/x/new.v5\"", 0, Expect::Params,
     L"pack --xml \"{app}with blank\\\\\" D:\\x\\new.v5"},
    {"PackOutputEndingInSlash", 1, L"", L"", L"components", L"out/", 0, Expect::Message, NoOutFile},
    {"PackOutputEndingInBackslash", 1, L"", L"", L"components", L"out\\", 0, Expect::Message, NoOutFile},
    {"PackOutputAbsoluteFolder", 1, L"", L"", L"components", L"{app}components\\", 0, Expect::Message, NoOutFile},
    {"PackOutputDriveOnly", 1, L"", L"", L"components", L"C:", 0, Expect::Message, NoOutFile},
    // A command line the system would cut: the message of the field with the longer path.
    {"UnpackLineTooLong", 0, L"dbRoot.v5", L"{long}out", L"", L"", 0, Expect::Message, NoOutFolder},
    {"PackLineTooLong", 1, L"", L"", L"components", L"{long}new.v5", 0, Expect::Message, NoOutFile},
    // Devices are no files or folders, whatever their case, extension, trailing dots or blanks.
    {"UnpackInputNul", 0, L"NUL", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputCon", 0, L"CON", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputCom1", 0, L"COM1", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputNulWithExtension", 0, L"nul.v5", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputDeviceTrailingDotsAndBlanks", 0, L"{app}Aux . v5. .", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputDeviceNamespace", 0, L"\\\\.\\NUL", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputDriveRelativeDevice", 0, L"C:nul", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackInputFileInDeviceNamespace", 0, L"\\\\.\\{app}dbRoot.v5", L"out", L"", L"", 0, Expect::Params,
     L"unpack \\\\.\\{app}dbRoot.v5 {app}out\\"},
    {"UnpackOutputNul", 0, L"dbRoot.v5", L"NUL", L"", L"", 0, Expect::Message, NoOutFolder},
    {"UnpackOutputComInFolder", 0, L"dbRoot.v5", L"out\\com9.bin\\", L"", L"", 0, Expect::Message, NoOutFolder},
    {"UnpackOutputPhysicalDrive", 0, L"dbRoot.v5", L"\\\\.\\PhysicalDrive0", L"", L"", 0, Expect::Message, NoOutFolder},
    {"UnpackOutputGlobalRoot", 0, L"dbRoot.v5", L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1", L"", L"", 0,
     Expect::Message, NoOutFolder},
    {"UnpackOutputVolumeDevice", 0, L"dbRoot.v5", L"\\\\.\\Z:", L"", L"", 0, Expect::Message, NoOutFolder},
    {"UnpackOutputLiteralVolume", 0, L"dbRoot.v5", L"\\\\?\\Z:", L"", L"", 0, Expect::Message, NoOutFolder},
    {"UnpackOutputVolumeDeviceSlashes", 0, L"dbRoot.v5", L"//./z:", L"", L"", 0, Expect::Message, NoOutFolder},
    {"PackInputVolumeDevice", 1, L"", L"", L"\\\\.\\C:", L"new.v5", 0, Expect::Message, NoComponents},
    {"UnpackOutputVolumeByGuid", 0, L"dbRoot.v5", L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}", L"", L"", 0,
     Expect::Message, NoOutFolder},
    {"PackOutputVolumeByGuid", 1, L"", L"", L"components", L"\\\\.\\Volume{00000000-0000-0000-0000-000000000000}",
     0, Expect::Message, NoOutFile},
    {"UnpackOutputVolumeRootIsAFolder", 0, L"dbRoot.v5", L"\\\\?\\Z:\\", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 \\\\?\\Z:\\"},
    {"PackOutputNul", 1, L"", L"", L"components", L"NUL", 0, Expect::Message, NoOutFile},
    {"PackOutputConWithExtension", 1, L"", L"", L"components", L"con.bin", 0, Expect::Message, NoOutFile},
    {"PackOutputLpt1Xml", 1, L"", L"", L"components", L"D:\\x\\LPT1.xml", 0, Expect::Message, NoOutFile},
    {"PackOutputPrnBlankBeforeExtension", 1, L"", L"", L"components", L"prn .xml", 0, Expect::Message, NoOutFile},
    {"PackOutputDeviceNamespace", 1, L"", L"", L"components", L"\\\\.\\NUL", 0, Expect::Message, NoOutFile},
    {"PackOutputLiteralDeviceName", 1, L"", L"", L"components", L"\\\\?\\D:\\x\\aux", 0, Expect::Message, NoOutFile},
    {"PackInputNul", 1, L"", L"", L"nul", L"new.v5", 0, Expect::Message, NoComponents},
    {"PackInputDeviceNamespace", 1, L"", L"", L"\\\\.\\COM1", L"new.v5", 0, Expect::Message, NoComponents},
    {"NamesLikeDevicesAreFiles", 1, L"", L"", L"components", L"D:\\console\\COM10.nul", 0, Expect::Params,
     L"pack --xml {app}components\\ D:\\console\\COM10.nul"},
    {"NamesLikeDevicesAreFilesToo", 1, L"", L"", L"components", L"D:\\lpt0\\nul1.bin", 0, Expect::Params,
     L"pack --xml {app}components\\ D:\\lpt0\\nul1.bin"},
    // Pack never writes into the folder it reads.
    {"PackOutputIsInputFolder", 1, L"", L"", L"components", L"components", 0, Expect::Message, NoOutFile},
    {"PackOutputInInputFolder", 1, L"", L"", L"components", L"components\\packed.bin", 0, Expect::Message, NoOutFile},
    {"PackOutputOnComponentOtherCase", 1, L"", L"", L"components\\", L"COMPONENTS\\c1", 0, Expect::Message, NoOutFile},
    {"PackOutputDeepInInputFolder", 1, L"", L"", L"{app}components", L".\\x\\..\\Components\\sub\\x.bin", 0,
     Expect::Message, NoOutFile},
    {"PackOutputLiteralInInputFolder", 1, L"", L"", L"components", L"\\\\?\\{app}components\\x.bin", 0,
     Expect::Message, NoOutFile},
    // However it is spelt: trailing dots and blanks name the folder itself, and an output whose
    // folders don't exist yet lies where the nearest existing one does.
    {"PackOutputTrailingDotFolder", 1, L"", L"", L"components", L"components.\\c1", 0, Expect::Message, NoOutFile},
    {"PackOutputIsTrailingDotFolder", 1, L"", L"", L"components", L"components.", 0, Expect::Message, NoOutFile},
    {"PackOutputIsTrailingDotsAndBlanks", 1, L"", L"", L"components", L"{app}components. . ", 0, Expect::Message,
     NoOutFile},
    {"PackInputTrailingDotOutputInside", 1, L"", L"", L"components.", L"components\\p.bin", 0, Expect::Message,
     NoOutFile},
    {"PackOutputInNewFoldersInInput", 1, L"", L"", L"components", L"components.\\new\\deeper\\p.bin", 0,
     Expect::Message, NoOutFile},
    {"PackOutputInNewFolderBesideInput", 1, L"", L"", L"components", L"components2\\p.bin", 0, Expect::Params,
     L"pack --xml {app}components\\ {app}components2\\p.bin"},
    {"PackOutputBesideInputFolder", 1, L"", L"", L"components", L"components.bin", 0, Expect::Params,
     L"pack --xml {app}components\\ {app}components.bin"},
    // An alternate stream is no packer file and no folder.
    {"UnpackInputStream", 0, L"dbRoot.v5:meta", L"out", L"", L"", 0, Expect::Message, NoInput},
    {"UnpackOutputStream", 0, L"dbRoot.v5", L"out:x", L"", L"", 0, Expect::Message, NoOutFolder},
    {"PackOutputStream", 1, L"", L"", L"components", L"packed.bin:meta", 0, Expect::Message, NoOutFile},
    {"PackOutputStreamAfterDrive", 1, L"", L"", L"components", L"D:\\packed.bin::$DATA", 0, Expect::Message, NoOutFile},
    {"PackInputStream", 1, L"", L"", L"components:x", L"new.v5", 0, Expect::Message, NoComponents},
    // Only a letter makes a drive: a colon after anything else opens a stream.
    {"UnpackOutputColonAfterDigit", 0, L"dbRoot.v5", L"1:out", L"", L"", 0, Expect::Message, NoOutFolder},
    {"PackOutputColonAfterDigit", 1, L"", L"", L"components", L"1:packed.bin", 0, Expect::Message, NoOutFile},
    {"UnpackOutputColonAfterSymbol", 0, L"dbRoot.v5", L"_:out", L"", L"", 0, Expect::Message, NoOutFolder},
    {"UnpackOutputLiteralColonAfterDigit", 0, L"dbRoot.v5", L"\\\\?\\1:out", L"", L"", 0, Expect::Message,
     NoOutFolder},
    {"PackOutputDriveRelative", 1, L"", L"", L"components", L"Z:packed.bin", 0, Expect::Params,
     L"pack --xml {app}components\\ Z:\\packed.bin"},
    // A "\\?\" path is literal: passed on as it stands.
    {"LiteralUncKeepsShare", 0, L"dbRoot.v5", L"\\\\?\\UNC\\srv\\share\\..\\x", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 \\\\?\\UNC\\srv\\share\\..\\x\\"},
    {"LiteralDriveKeepsDots", 1, L"", L"", L"components", L"\\\\?\\D:\\a\\.\\b\\..\\new.v5", 0, Expect::Params,
     L"pack --xml {app}components\\ \\\\?\\D:\\a\\.\\b\\..\\new.v5"},
    // Unicode's white space is trimmed as blanks are.
    {"TrimsUnicodeWhiteSpace", 0, L"\u00a0dbRoot.v5\u3000", L"\u2003out\u00a0\u202f", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}out\\"},
    {"PackTrimsUnicodeWhiteSpace", 1, L"", L"", L"\u2028components\u205f", L"\u1680new.v5\u0085", 0, Expect::Params,
     L"pack --xml {app}components\\ {app}new.v5"},
    // Format characters (zero-width, direction marks, the byte order mark, the soft hyphen, tags)
    // show as nothing: at a field's ends they go, inside a name they stay.
    {"TrimsZeroWidthAndByteOrderMark", 0, L"\u200bdbRoot.v5\ufeff", L"out\u200b", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}out\\"},
    {"TrimsDirectionMarks", 0, L"\u200e\u202edbRoot.v5\u200f", L"\ufeffout\u2060\u00ad", L"", L"", 0,
     Expect::Params, L"unpack {app}dbRoot.v5 {app}out\\"},
    {"TrimsFormatMixedWithSpaces", 1, L"", L"", L" \u200d components\u00a0\u2061 ", L"\u2066new.v5 \u2069", 0,
     Expect::Params, L"pack --xml {app}components\\ {app}new.v5"},
    {"TrimsTagsBeyondThePlane", 0, L"dbRoot.v5\U000E0041\U000E007F", L"\U000E0001out", L"", L"", 0,
     Expect::Params, L"unpack {app}dbRoot.v5 {app}out\\"},
    {"TrimsInsideQuotes", 0, L"\"\u200bdbRoot.v5\"", L"out", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}out\\"},
    {"KeepsFormatInsideAName", 0, L"dbRoot.v5", L"o\u200but", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}o\u200but\\"},
    {"KeepsCharactersBeyondThePlane", 0, L"dbRoot.v5", L"out\U0001F600", L"", L"", 0, Expect::Params,
     L"unpack {app}dbRoot.v5 {app}out\U0001F600\\"},
    {"OnlyFormatIsAnEmptyField", 0, L"\u200b\ufeff", L"out", L"", L"", 0, Expect::Message, NoInput},
    // The type is decided before any field is looked at; unknown pages and types are internal errors.
    {"PackNoTypeSelected", 1, L"", L"", L"", L"", -1, Expect::Assertion, nullptr},
    {"PackTypeOutOfRange", 1, L"", L"", L"components", L"new.v5", 2, Expect::Assertion, nullptr},
    {"UnknownPage", 2, L"dbRoot.v5", L"out", L"components", L"new.v5", 0, Expect::Assertion, nullptr},
};

// The field that each message is about.
TRequestField FieldOf(std::wstring_view message)
{
    if (message == NoInput)
        return TRequestField::UnpackInput;
    if (message == NoOutFolder)
        return TRequestField::UnpackOutput;
    if (message == NoOutFile)
        return TRequestField::PackOutput;
    return TRequestField::PackInput;
}

class RequestTable : public RunRequestTest, public ::testing::WithParamInterface<TRequestCase> {};

TEST_P(RequestTable, DecidesOutcome)
{
    const TRequestCase& c = GetParam();
    const TRunRequest request{App,           c.Page,          Expand(c.UnpackIn), Expand(c.UnpackOut),
                              Expand(c.PackIn), Expand(c.PackOut), c.Type};
    if (c.Kind == Expect::Assertion) {
        try {
            DecideRun(request);
            FAIL() << "no internal error";
        } catch (const EAssertionFailed& error) {
            EXPECT_TRUE(error.Message().starts_with(L"Assertion failure (u_RunRequest.cpp, line "))
                << error.what();
        }
        return;
    }
    const TRunOutcome outcome = DecideRun(request);
    if (c.Kind == Expect::Message) {
        ASSERT_TRUE(std::holds_alternative<TUserMessage>(outcome));
        const auto& message = std::get<TUserMessage>(outcome);
        EXPECT_EQ(message.Text, c.Result);
        EXPECT_EQ(message.Field, FieldOf(c.Result)) << "the field that the focus goes to";
    } else {
        ASSERT_TRUE(std::holds_alternative<TToolCommand>(outcome));
        const auto& command = std::get<TToolCommand>(outcome);
        EXPECT_EQ(command.ToolPath, App + L"PellwickPy\\PellwickPy.exe");
        EXPECT_EQ(command.Params, Expand(c.Result));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestTable, ::testing::ValuesIn(RequestCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(RunRequestTest, MissingToolComesFirstOnEitherPage)
{
    DeleteFileW((App + L"PellwickPy\\PellwickPy.exe").c_str());
    for (const int page : {0, 1, 2}) {
        const TRunOutcome outcome = DecideRun({App, page, L"dbRoot.v5", L"out", L"components", L"x.v5", -1});
        ASSERT_TRUE(std::holds_alternative<TUserMessage>(outcome)) << page;
        EXPECT_EQ(std::get<TUserMessage>(outcome).Text, L"File not found: " + App + L"PellwickPy\\PellwickPy.exe");
        EXPECT_EQ(std::get<TUserMessage>(outcome).Field, TRequestField::None);
    }
}

TEST_F(RunRequestTest, FolderNamedLikeTheToolIsNoTool)
{
    DeleteFileW((App + L"PellwickPy\\PellwickPy.exe").c_str());
    CreateFolders(App + L"PellwickPy\\PellwickPy.exe");
    const TRunOutcome outcome = DecideRun({App, 0, L"dbRoot.v5", L"out", L"", L"", 0});
    ASSERT_TRUE(std::holds_alternative<TUserMessage>(outcome));
    EXPECT_TRUE(std::get<TUserMessage>(outcome).Text.starts_with(L"File not found: "));
}

TEST_F(RunRequestTest, PathsOverTheOldLengthLimit)
{
    std::wstring deep = App;
    while (deep.size() < 300)
        deep += L"a-rather-long-folder-name\\";
    CreateFolders(deep + L"components");
    WriteFileBytes(deep + L"dbRoot.v5", "root");
    ASSERT_GT((deep + L"dbRoot.v5").size(), static_cast<size_t>(MAX_PATH));

    const TRunOutcome unpack = DecideRun({App, 0, deep + L"dbRoot.v5", deep + L"out", L"", L"", 0});
    ASSERT_TRUE(std::holds_alternative<TToolCommand>(unpack));
    EXPECT_EQ(std::get<TToolCommand>(unpack).Params, L"unpack " + deep + L"dbRoot.v5 " + deep + L"out\\");

    const TRunOutcome pack = DecideRun({App, 1, L"", L"", deep + L"components", deep + L"new.v5", 0});
    ASSERT_TRUE(std::holds_alternative<TToolCommand>(pack));
    EXPECT_EQ(std::get<TToolCommand>(pack).Params, L"pack --xml " + deep + L"components\\ " + deep + L"new.v5");

    std::wstring slashed = deep + L"dbRoot.v5";
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    const TRunOutcome withSlashes = DecideRun({App, 0, slashed, L"out", L"", L"", 0});
    ASSERT_TRUE(std::holds_alternative<TToolCommand>(withSlashes));
    EXPECT_TRUE(std::get<TToolCommand>(withSlashes).Params.starts_with(L"unpack " + deep + L"dbRoot.v5 "));

    const TRunOutcome missing = DecideRun({App, 0, deep + L"other.v5", L"out", L"", L"", 0});
    ASSERT_TRUE(std::holds_alternative<TUserMessage>(missing));
}

// A junction at link to target, made as "mklink /J" makes one; false where the file system has none.
bool MakeJunction(const std::wstring& link, const std::wstring& target)
{
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return false;
    const HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring substitute = L"\\??\\" + target;
    const std::wstring& print = target;
    // REPARSE_DATA_BUFFER's mount point form: tag, lengths, then both names with their NULs.
    std::vector<unsigned char> data(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
    auto put16 = [&data](size_t at, size_t value) {
        data[at] = static_cast<unsigned char>(value & 0xff);
        data[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    const ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof(tag));
    put16(4, data.size() - 8);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, print.size() * sizeof(wchar_t));
    std::memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));
    DWORD returned = 0;
    const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                      nullptr, 0, &returned, nullptr) != FALSE;
    CloseHandle(folder);
    if (!made)
        RemoveDirectoryW(link.c_str());
    return made;
}

// A free drive letter mapped onto folder, as "subst" maps one, and gone with the object.
class TMappedDrive {
public:
    explicit TMappedDrive(const std::wstring& folder)
    {
        for (wchar_t letter = L'P'; letter <= L'Y' && FDrive.empty(); ++letter) {
            const std::wstring drive{letter, L':'};
            wchar_t target[MAX_PATH];
            if (QueryDosDeviceW(drive.c_str(), target, MAX_PATH) == 0 &&
                DefineDosDeviceW(0, drive.c_str(), folder.c_str()) &&
                GetFileAttributesW((drive + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES)
                FDrive = drive;
        }
    }
    ~TMappedDrive()
    {
        if (!FDrive.empty())
            DefineDosDeviceW(DDD_REMOVE_DEFINITION, FDrive.c_str(), nullptr);
    }
    TMappedDrive(const TMappedDrive&) = delete;
    TMappedDrive& operator=(const TMappedDrive&) = delete;

    // "X:", or empty where no letter could be mapped.
    const std::wstring& Drive() const noexcept { return FDrive; }

private:
    std::wstring FDrive;
};

// Every other name of the input folder that the file system has: its short name, a junction to it,
// a drive letter mapped onto it. The tool must never get one of them as a place to write, nor the
// folder itself by them.
TEST_F(RunRequestTest, InputFolderByAnyOtherName)
{
    const std::wstring components = App + L"components";
    CreateFolders(components + L"\\deep");
    WriteFileBytes(components + L"\\c1", "component");
    std::vector<std::pair<std::string, std::wstring>> names; // how it is named, and the name
    wchar_t shortName[MAX_PATH];
    const DWORD shortLength = GetShortPathNameW(components.c_str(), shortName, MAX_PATH);
    if (shortLength > 0 && shortLength < MAX_PATH && components != shortName)
        names.emplace_back("short name", shortName);
    if (MakeJunction(App + L"link", components))
        names.emplace_back("junction", App + L"link");
    if (MakeJunction(App + L"deeplink", components + L"\\deep"))
        names.emplace_back("junction to a folder inside", App + L"deeplink");
    const TMappedDrive mapped(components);
    if (!mapped.Drive().empty())
        names.emplace_back("mapped drive", mapped.Drive() + L"\\");
    names.emplace_back("trailing dot", components + L".");
    for (const auto& [kind, name] : names) {
        for (const std::wstring& output : {name + L"\\c1", name + L"\\new\\p.bin", name}) {
            const TRunOutcome outcome = DecideRun({App, 1, L"", L"", L"components", output, 0});
            ASSERT_TRUE(std::holds_alternative<TUserMessage>(outcome)) << kind << ": " << output;
            EXPECT_EQ(std::get<TUserMessage>(outcome).Text, NoOutFile);
            EXPECT_EQ(std::get<TUserMessage>(outcome).Field, TRequestField::PackOutput);
        }
        if (kind == "junction to a folder inside")
            continue;
        const TRunOutcome reverse = DecideRun({App, 1, L"", L"", name, L"components\\p.bin", 0});
        ASSERT_TRUE(std::holds_alternative<TUserMessage>(reverse)) << kind << " as the input";
        EXPECT_EQ(std::get<TUserMessage>(reverse).Text, NoOutFile);
    }
    for (const auto& [kind, name] : names)
        std::cout << "  the input folder by its " << kind << "\n";
    RemoveDirectoryW((App + L"link").c_str());
    RemoveDirectoryW((App + L"deeplink").c_str());
}

// A file of the input folder by a name outside it: the tool's write through a hard link would go
// into the component.
TEST_F(RunRequestTest, ComponentByAHardLinkOutsideTheInputFolder)
{
    const std::wstring components = App + L"components";
    CreateFolders(components);
    CreateFolders(App + L"other");
    WriteFileBytes(components + L"\\c1", "component");
    if (!CreateHardLinkW((App + L"other\\p.bin").c_str(), (components + L"\\c1").c_str(), nullptr))
        GTEST_SKIP() << "no hard links here";
    const TRunOutcome outcome = DecideRun({App, 1, L"", L"", L"components", L"other\\p.bin", 0});
    ASSERT_TRUE(std::holds_alternative<TUserMessage>(outcome));
    EXPECT_EQ(std::get<TUserMessage>(outcome).Text, NoOutFile);
}

TEST(ResolvePaths, FolderAndFileAgainstProgramFolder)
{
    const std::wstring app = L"C:\\Program Files\\Pellwick\\";
    EXPECT_EQ(ResolveFolder(app, L"out"), L"C:\\Program Files\\Pellwick\\out\\");
    EXPECT_EQ(ResolveFolder(app, L"."), app);
    EXPECT_EQ(ResolveFolder(app, L".."), L"C:\\Program Files\\");
    EXPECT_EQ(ResolveFolder(app, L"\\"), L"C:\\");
    EXPECT_EQ(ResolveFolder(app, L"e:"), L"e:\\");
    EXPECT_EQ(ResolveFile(app, L"dbRoot.v5"), L"C:\\Program Files\\Pellwick\\dbRoot.v5");
    EXPECT_EQ(ResolveFile(app, L"E:dbRoot.v5"), L"E:\\dbRoot.v5");
    EXPECT_EQ(ResolveFile(L"\\\\host\\share\\app\\", L"\\x\\y.v5"), L"\\\\host\\share\\x\\y.v5");
    EXPECT_THROW(ResolveFile(app, L""), EAssertionFailed);
}

TEST(ResolvePaths, LiteralProgramFolderKeepsItsRoot)
{
    const std::wstring unc = L"\\\\?\\UNC\\server\\share\\app\\";
    EXPECT_EQ(ResolveFolder(unc, L"\\x"), L"\\\\?\\UNC\\server\\share\\x\\");
    EXPECT_EQ(ResolveFolder(unc, L"..\\..\\..\\y"), L"\\\\?\\UNC\\server\\share\\y\\");
    EXPECT_EQ(ResolveFolder(L"\\\\?\\C:\\app\\", L"\\x"), L"\\\\?\\C:\\x\\");
    EXPECT_EQ(ResolveFolder(L"\\\\.\\C:\\app\\", L"..\\.."), L"\\\\.\\C:\\");
    EXPECT_EQ(ResolveFile(L"C:\\app\\", L"\\\\?\\UNC\\s\\h\\..\\f.v5"), L"\\\\?\\UNC\\s\\h\\..\\f.v5");
}

// The longest line the system takes whole starts the tool; one character more, and the field with
// the longer path gets its message.
TEST_F(RunRequestTest, CommandLineAtTheSystemsLimit)
{
    const std::wstring tool = App + L"PellwickPy\\PellwickPy.exe";
    const std::wstring fixed = L"\"" + tool + L"\" unpack " + App + L"dbRoot.v5 " + App;
    for (const size_t length : {size_t{32'766}, size_t{32'767}}) {
        std::wstring folder;
        while (fixed.size() + folder.size() + 200 < length)
            folder += std::wstring(199, L'y') + L'\\';
        folder += std::wstring(length - fixed.size() - folder.size() - 1, L'z');
        ASSERT_EQ(fixed.size() + folder.size() + 1, length);
        const TRunOutcome outcome = DecideRun({App, 0, L"dbRoot.v5", folder, L"", L"", 0});
        if (length == 32'766) {
            ASSERT_TRUE(std::holds_alternative<TToolCommand>(outcome));
            EXPECT_EQ(std::get<TToolCommand>(outcome).Params, L"unpack " + App + L"dbRoot.v5 " + App + folder + L'\\');
        } else {
            ASSERT_TRUE(std::holds_alternative<TUserMessage>(outcome));
            EXPECT_EQ(std::get<TUserMessage>(outcome).Text, NoOutFolder);
            EXPECT_EQ(std::get<TUserMessage>(outcome).Field, TRequestField::UnpackOutput);
        }
    }
}

} // namespace
