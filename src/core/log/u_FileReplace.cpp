#include "u_FileReplace.h"

#include "u_FileSystem.h"

#include <windows.h>

namespace {

// What a user sets on a file and a save keeps.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

unsigned long ReplaceRefusal(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    // The check is Pellwick's own: a rename or a replace over a read-only file succeeds on some
    // systems and fails on others.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ERROR_ACCESS_DENIED;
    return 0;
}

unsigned long PutInPlace(const std::wstring& source, const std::wstring& target)
{
    const std::wstring from = ExtendedLengthPath(source);
    const std::wstring to = ExtendedLengthPath(target);
    if (const unsigned long refusal = ReplaceRefusal(target)) {
        DeleteFileW(from.c_str());
        return refusal;
    }
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD error = GetLastError();
        DeleteFileW(from.c_str());
        return error;
    }
    // The old file steps aside under a name of its own until the new one has taken its place: without
    // it, a replace that fails halfway may leave neither under the target's name.
    const std::wstring backup = from + L".old";
    if (ReplaceFileW(to.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
        // Not every file system's replace carries them over (Wine's keeps some): they are put back, and
        // the archive bit tells backups that the file changed.
        const DWORD kept = (attributes & KeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
        if ((GetFileAttributesW(to.c_str()) & KeptAttributes) != kept)
            SetFileAttributesW(to.c_str(), kept);
        return 0;
    }
    const DWORD error = GetLastError();
    // Moved aside but not replaced: the old file goes back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        MoveFileExW(backup.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(from.c_str());
    return error;
}
