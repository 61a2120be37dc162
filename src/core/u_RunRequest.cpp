#include "u_RunRequest.h"

#include "u_CommandLine.h"
#include "u_Exception.h"
#include "u_FieldPath.h"
#include "u_FileSystem.h"
#include "u_PathCombine.h"

namespace {

const wchar_t ToolRelativePath[] = L"PellwickPy\\PellwickPy.exe";

// A file field that ends where a file's name would begin names a folder or a drive, never a file.
bool NamesAFile(const std::wstring& path)
{
    return !path.empty() && !path.ends_with(L'\\') && !path.ends_with(L':');
}

TRunOutcome DecideUnpack(const TRunRequest& request, TToolCommand command)
{
    const std::wstring typed = FieldPath(request.UnpackInput);
    const std::wstring input = NamesAFile(typed) ? ResolveFile(request.AppDir, typed) : std::wstring();
    if (!FileExists(input))
        return TUserMessage{L"Please, select input dbRoot.v5 file first!", TRequestField::UnpackInput};

    const std::wstring output = FieldPath(request.UnpackOutput);
    if (output.empty())
        return TUserMessage{L"Please, set output folder first!", TRequestField::UnpackOutput};

    command.Params =
        L"unpack " + QuoteArgument(input) + L' ' + QuoteArgument(ResolveFolder(request.AppDir, output));
    return command;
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

    const std::wstring typed = FieldPath(request.PackOutput);
    if (!NamesAFile(typed))
        return TUserMessage{L"Please, set output file name first!", TRequestField::PackOutput};
    const std::wstring output = ResolveFile(request.AppDir, typed);

    const std::wstring input = FieldPath(request.PackInput);
    if (input.empty() || !FolderExists(ResolveFolder(request.AppDir, input)))
        return TUserMessage{L"Please, set folder with components first!", TRequestField::PackInput};

    command.Params = L"pack " + typeSwitch + L' ' + QuoteArgument(ResolveFolder(request.AppDir, input)) + L' ' +
                     QuoteArgument(output);
    return command;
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
