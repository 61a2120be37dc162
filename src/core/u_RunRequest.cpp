#include "u_RunRequest.h"

#include "u_CommandLine.h"
#include "u_DevicePath.h"
#include "u_Exception.h"
#include "u_FieldPath.h"
#include "u_FileSystem.h"
#include "u_PathCombine.h"
#include "u_PathCompare.h"

namespace {

const wchar_t ToolRelativePath[] = L"PellwickPy\\PellwickPy.exe";

const wchar_t NoUnpackInput[] = L"Please, select input dbRoot.v5 file first!";
const wchar_t NoUnpackOutput[] = L"Please, set output folder first!";
const wchar_t NoPackInput[] = L"Please, set folder with components first!";
const wchar_t NoPackOutput[] = L"Please, set output file name first!";

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// A colon past the drive's ("C:", or "C:" after "\\?\") opens an alternate stream of a file, which
// holds no packer file and no components. Only a letter makes a drive: "1:out" is a stream.
bool HasStreamColon(const std::wstring& path)
{
    const size_t drive = path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") ? 5 : 1;
    const size_t colon = path.find(L':');
    if (colon == std::wstring::npos)
        return false;
    return colon != drive || !IsDriveLetter(path[drive - 1]) || path.find(L':', colon + 1) != std::wstring::npos;
}

// A file field that ends where a file's name would begin names a folder or a drive, never a file.
bool NamesAFile(const std::wstring& path)
{
    return !path.empty() && !path.ends_with(L'\\') && !path.ends_with(L':') && !HasStreamColon(path);
}

// A folder field's path, made absolute; empty where the field names no folder: nothing, a stream or
// a device.
std::wstring FolderOfField(const std::wstring& appDir, const std::wstring& text)
{
    const std::wstring typed = FieldPath(text);
    // Before the "\" that makes a folder of it: "\\.\Z:" is the volume, "\\.\Z:\" its root folder.
    if (typed.empty() || HasStreamColon(typed) || NamesDevice(typed))
        return {};
    std::wstring folder = ResolveFolder(appDir, typed);
    return NamesDevice(folder) ? std::wstring() : folder;
}

// A file field's path, made absolute; empty where the field names no file: nothing, a folder, a
// drive, a stream or a device.
std::wstring FileOfField(const std::wstring& appDir, const std::wstring& text)
{
    const std::wstring typed = FieldPath(text);
    if (!NamesAFile(typed))
        return {};
    std::wstring file = ResolveFile(appDir, typed);
    return NamesDevice(file) ? std::wstring() : file;
}

// The command, or where it can't be started whole, the message of the field with the longer path:
// the system would cut the line, and the tool read another path than the one shown.
TRunOutcome Fitting(TToolCommand command, const std::wstring& first, const TUserMessage& firstMessage,
                    const std::wstring& second, const TUserMessage& secondMessage)
{
    if (ProgramCommandLine(command.ToolPath, command.Params).size() <= MaxCommandLineLength)
        return command;
    return QuoteArgument(second).size() > QuoteArgument(first).size() ? secondMessage : firstMessage;
}

TRunOutcome DecideUnpack(const TRunRequest& request, TToolCommand command)
{
    const TUserMessage noInput{NoUnpackInput, TRequestField::UnpackInput};
    const TUserMessage noOutput{NoUnpackOutput, TRequestField::UnpackOutput};
    const std::wstring input = FileOfField(request.AppDir, request.UnpackInput);
    if (!FileExists(input))
        return noInput;

    const std::wstring output = FolderOfField(request.AppDir, request.UnpackOutput);
    if (output.empty())
        return noOutput;

    command.Params = L"unpack " + QuoteArgument(input) + L' ' + QuoteArgument(output);
    return Fitting(std::move(command), input, noInput, output, noOutput);
}

TRunOutcome DecidePack(const TRunRequest& request, TToolCommand command)
{
    std::wstring typeSwitch;
    switch (request.TypeIndex) {
    case 0:
        typeSwitch = L"--xml";
        break;
    case 1:
        typeSwitch = L"--proto";
        break;
    default:
        AssertionFailure();
    }

    const TUserMessage noOutput{NoPackOutput, TRequestField::PackOutput};
    const TUserMessage noInput{NoPackInput, TRequestField::PackInput};
    const std::wstring output = FileOfField(request.AppDir, request.PackOutput);
    if (output.empty())
        return noOutput;

    const std::wstring input = FolderOfField(request.AppDir, request.PackInput);
    if (input.empty() || !FolderExists(input))
        return noInput;
    // The tool would write into the folder it reads, or over a component it has yet to read.
    if (IsInFolder(output, input))
        return noOutput;

    command.Params = L"pack " + typeSwitch + L' ' + QuoteArgument(input) + L' ' + QuoteArgument(output);
    return Fitting(std::move(command), output, noOutput, input, noInput);
}

} // namespace

std::wstring ResolveFolder(const std::wstring& appDir, const std::wstring& path)
{
    std::wstring folder = CombinePath(appDir, path);
    if (!folder.ends_with(L'\\'))
        folder += L'\\';
    return folder;
}

std::wstring ResolveFile(const std::wstring& appDir, const std::wstring& fileName)
{
    Assert(!fileName.empty());
    const size_t split = fileName.find_last_of(L"\\:");
    const std::wstring name = split == std::wstring::npos ? fileName : fileName.substr(split + 1);
    Assert(!name.empty());
    const std::wstring dir = split == std::wstring::npos ? L"." : fileName.substr(0, split + 1);
    return ResolveFolder(appDir, dir) + name;
}

TRunOutcome DecideRun(const TRunRequest& request)
{
    TToolCommand command{request.AppDir + ToolRelativePath, {}};
    if (!FileExists(command.ToolPath))
        return TUserMessage{L"File not found: " + command.ToolPath};

    switch (request.PageIndex) {
    case 0:
        return DecideUnpack(request, std::move(command));
    case 1:
        return DecidePack(request, std::move(command));
    default:
        AssertionFailure();
    }
}
