#pragma once

#include <string>

// A fresh folder under the temporary folder, removed with all it holds when the object goes.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The folder's path, ending in "\".
    const std::wstring& Path() const noexcept { return FPath; }

private:
    std::wstring FPath;
};

// Creates a folder and every folder above it that is missing; paths of any length.
void CreateFolders(const std::wstring& path);
// Writes bytes to a new file; paths of any length.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
