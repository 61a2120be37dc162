#include "TempFolder.h"

#include "u_FileSystem.h"

#include <windows.h>

#include <iterator>
#include <stdexcept>

namespace {

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(ExtendedLengthPath(folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + L'\\');
            else
                DeleteFileW(ExtendedLengthPath(path).c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(ExtendedLengthPath(folder).c_str());
}

} // namespace

TTempFolder::TTempFolder()
{
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(static_cast<DWORD>(std::size(temp)), temp);
    static unsigned counter = 0;
    FPath = std::wstring(temp) + L"pellwick-" + std::to_wstring(GetCurrentProcessId()) + L'-' +
            std::to_wstring(GetTickCount64()) + L'-' + std::to_wstring(++counter) + L'\\';
    CreateFolders(FPath);
}

TTempFolder::~TTempFolder()
{
    RemoveTree(FPath);
}

void CreateFolders(const std::wstring& path)
{
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(ExtendedLengthPath(path.substr(0, at)).c_str(), nullptr);
    CreateDirectoryW(ExtendedLengthPath(path).c_str(), nullptr);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create a test file");
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadFileBytes(const std::wstring& path)
{
    const HANDLE file = CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open a test file");
    std::string bytes;
    char block[65536];
    DWORD count = 0;
    while (ReadFile(file, block, sizeof block, &count, nullptr) && count > 0)
        bytes.append(block, count);
    CloseHandle(file);
    return bytes;
}
