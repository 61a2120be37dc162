// A stand-in for the packer tool, for trying Pellwick and for its tests; the real tool takes its place.
//   PellwickPy unpack <file> <folder\>            splits the file into components in the folder
//   PellwickPy pack --xml|--proto <folder\> <file>  joins the folder's components back into the file
// Paths are absolute and folders end in "\". Steps go to stdout as whole lines, errors to stderr.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr size_t ComponentSize = 64 * 1024;
const wchar_t ManifestName[] = L"components.txt";

enum ExitCode { Success = 0, BadCommandLine = 2, Failed = 3 };

struct Failure {
    ExitCode Code;
    std::wstring Message;
};

void Say(HANDLE stream, const std::wstring& line)
{
    const std::wstring text = line + L"\r\n";
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Step(const std::wstring& line)
{
    Say(GetStdHandle(STD_OUTPUT_HANDLE), line);
}

bool IsAbsolute(const std::wstring& path)
{
    const bool drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    return drive || path.starts_with(L"\\\\");
}

// Any length of path: the file system takes the "\\?\" form past the usual limit.
std::wstring LongForm(const std::wstring& path)
{
    if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\"))
        return path;
    return path.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
}

std::wstring Describe(DWORD error)
{
    wchar_t buffer[256];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        0, buffer, 256, nullptr);
    std::wstring text(buffer, length);
    while (!text.empty() && (text.back() <= L' ' || text.back() == L'.'))
        text.pop_back();
    return text;
}

[[noreturn]] void Fail(const std::wstring& what, const std::wstring& path)
{
    throw Failure{Failed, what + L" " + path + L": " + Describe(GetLastError())};
}

std::string ReadAll(const std::wstring& path)
{
    const HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(L"Cannot open", path);
    std::string bytes;
    std::vector<char> block(ComponentSize);
    DWORD count = 0;
    while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &count, nullptr) && count > 0)
        bytes.append(block.data(), count);
    CloseHandle(file);
    return bytes;
}

void WriteAll(const std::wstring& path, std::string_view bytes)
{
    const HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(L"Cannot create", path);
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    if (!ok)
        Fail(L"Cannot write", path);
}

void CreateFolder(const std::wstring& folder)
{
    for (size_t at = folder.find(L'\\', folder.starts_with(L"\\\\") ? 2 : 3); at != std::wstring::npos;
         at = folder.find(L'\\', at + 1)) {
        const std::wstring part = folder.substr(0, at);
        if (!CreateDirectoryW(LongForm(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
            GetLastError() != ERROR_ACCESS_DENIED)
            Fail(L"Cannot create the folder", part);
    }
    const DWORD attributes = GetFileAttributesW(LongForm(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(L"Cannot create the folder", folder);
}

std::wstring ComponentName(size_t index)
{
    wchar_t name[32];
    if (std::swprintf(name, std::size(name), L"component-%04zu.bin", index + 1) < 0)
        throw Failure{Failed, L"Cannot name component " + std::to_wstring(index + 1)};
    return name;
}

int Unpack(const std::wstring& input, const std::wstring& folder)
{
    Step(L"Unpacking " + input);
    const std::string bytes = ReadAll(input);
    Step(L"Read " + std::to_wstring(bytes.size()) + L" bytes");
    CreateFolder(folder);
    std::string manifest;
    size_t count = 0;
    for (size_t offset = 0; offset < bytes.size() || count == 0; offset += ComponentSize, ++count) {
        const std::string_view part = std::string_view(bytes).substr(offset, ComponentSize);
        const std::wstring name = ComponentName(count);
        WriteAll(folder + name, part);
        manifest += std::string(name.begin(), name.end()) + "\r\n";
        Step(L"Wrote " + name + L" (" + std::to_wstring(part.size()) + L" bytes)");
    }
    WriteAll(folder + ManifestName, manifest);
    Step(L"Unpacked " + std::to_wstring(count) + L" components to " + folder);
    return Success;
}

int Pack(const std::wstring& type, const std::wstring& folder, const std::wstring& output)
{
    Step(L"Packing " + folder + L" as " + (type == L"--xml" ? L"XML" : L"ProtoBuffer"));
    const std::string manifest = ReadAll(folder + ManifestName);
    std::string bytes;
    size_t count = 0;
    for (size_t start = 0; start < manifest.size();) {
        size_t end = manifest.find("\r\n", start);
        if (end == std::string::npos)
            end = manifest.size();
        const std::string name = manifest.substr(start, end - start);
        start = end + 2;
        if (name.empty())
            continue;
        const std::wstring wideName(name.begin(), name.end());
        const std::string part = ReadAll(folder + wideName);
        bytes += part;
        ++count;
        Step(L"Read " + wideName + L" (" + std::to_wstring(part.size()) + L" bytes)");
    }
    WriteAll(output, bytes);
    Step(L"Packed " + std::to_wstring(count) + L" components into " + output + L" (" + std::to_wstring(bytes.size()) +
         L" bytes)");
    return Success;
}

void Require(bool condition, const std::wstring& message)
{
    if (!condition)
        throw Failure{BadCommandLine, message};
}

void RequireFile(const std::wstring& path, const wchar_t* role)
{
    Require(IsAbsolute(path), std::wstring(role) + L" is not an absolute path: " + path);
    Require(!path.ends_with(L'\\'), std::wstring(role) + L" names a folder: " + path);
}

void RequireFolder(const std::wstring& path, const wchar_t* role)
{
    Require(IsAbsolute(path), std::wstring(role) + L" is not an absolute path: " + path);
    Require(path.ends_with(L'\\'), std::wstring(role) + L" does not end in \"\\\": " + path);
}

int Main(const std::vector<std::wstring>& args)
{
    const std::wstring usage =
        L"usage: PellwickPy unpack <file> <folder\\> | PellwickPy pack --xml|--proto <folder\\> <file>";
    Require(!args.empty(), usage);
    if (args[0] == L"unpack") {
        Require(args.size() == 3, usage);
        RequireFile(args[1], L"The input file");
        RequireFolder(args[2], L"The output folder");
        return Unpack(args[1], args[2]);
    }
    if (args[0] == L"pack") {
        Require(args.size() == 4, usage);
        Require(args[1] == L"--xml" || args[1] == L"--proto", L"Unknown type switch: " + args[1]);
        RequireFolder(args[2], L"The components folder");
        RequireFile(args[3], L"The output file");
        return Pack(args[1], args[2], args[3]);
    }
    throw Failure{BadCommandLine, usage};
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        return Main(std::vector<std::wstring>(argv + 1, argv + argc));
    } catch (const Failure& failure) {
        Say(GetStdHandle(STD_ERROR_HANDLE), L"PellwickPy: " + failure.Message);
        return failure.Code;
    }
}
