#include "u_TextFile.h"

#include "u_DevicePath.h"
#include "u_Exception.h"
#include "u_FileReplace.h"
#include "u_FileSystem.h"
#include "u_Handle.h"
#include "u_SystemText.h"
#include "u_TextCodec.h"

#include <windows.h>

#include <algorithm>

namespace {

[[noreturn]] void RaiseSaveError(const std::wstring& path, DWORD error = GetLastError())
{
    throw Exception(L"Cannot save " + path + L": " + SystemErrorText(error, path));
}

// The system opens a device for a reserved name wherever a path ends in one, and the "\\?\" form
// that the save goes through would make a file that most programs can neither open nor delete.
void RefuseDeviceName(const std::wstring& path)
{
    if (NamesDevice(path))
        RaiseSaveError(path, ERROR_INVALID_NAME);
}

// A name of its own in the target's folder, short whatever the target's name: any name that the
// system takes can be saved.
std::wstring TemporaryPath(const std::wstring& target, unsigned attempt)
{
    const size_t folderEnd = target.find_last_of(L'\\');
    const std::wstring folder = folderEnd == std::wstring::npos ? std::wstring() : target.substr(0, folderEnd + 1);
    return folder + L"~Pellwick-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
}

// A file of our own making beside the target, deleted unless it has taken the target's place.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::wstring& target) : FTarget(target)
    {
        for (unsigned attempt = 0;; ++attempt) {
            FPath = TemporaryPath(target, attempt);
            FFile.Reset(CreateFileW(ExtendedLengthPath(FPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
            if (FFile.IsOpen())
                return;
            if (GetLastError() != ERROR_FILE_EXISTS)
                RaiseSaveError(FTarget);
        }
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile()
    {
        if (!FFile.IsOpen())
            return;
        FFile.Reset();
        DeleteFileW(ExtendedLengthPath(FPath).c_str());
    }

    void Write(const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            const auto piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
            DWORD written = 0;
            if (!WriteFile(FFile.Get(), bytes.data() + done, piece, &written, nullptr))
                RaiseSaveError(FTarget);
            done += written;
        }
    }

    // Puts the file in the target's place, once all of it is on the disk.
    void Replace()
    {
        if (!FlushFileBuffers(FFile.Get()))
            RaiseSaveError(FTarget);
        FFile.Reset();
        if (const DWORD error = PutInPlace(FPath, FTarget))
            RaiseSaveError(FTarget, error);
    }

private:
    std::wstring FTarget;
    std::wstring FPath;
    THandle FFile;
};

// Characters converted at a time: a line of any length costs no more memory than this.
constexpr size_t PieceLength = 1u << 16;
constexpr size_t FlushBytes = 1u << 20;

} // namespace

void AppendUtf8Piece(std::string& bytes, std::wstring_view line, TSavePosition& at)
{
    if (at.Column == 0 && at.Line > 0)
        bytes += "\r\n";
    size_t length = std::min(line.size() - at.Column, PieceLength);
    // A pair of surrogates is converted whole.
    if (at.Column + length < line.size() && IsHighSurrogate(line[at.Column + length - 1]))
        --length;
    bytes += ToUtf8(line.substr(at.Column, length));
    at.Column += length;
    if (at.Column == line.size())
        at = {at.Line + 1, 0};
}

void SaveTextPieces(const std::function<bool(std::string& bytes)>& nextPiece, const std::wstring& path)
{
    RefuseDeviceName(path);
    if (const DWORD refusal = ReplaceRefusal(path))
        RaiseSaveError(path, refusal);
    TTemporaryFile file(path);
    std::string bytes;
    while (nextPiece(bytes)) {
        if (bytes.size() >= FlushBytes) {
            file.Write(bytes);
            bytes.clear();
        }
    }
    file.Write(bytes);
    file.Replace();
}

void SaveTextFile(const TLogText& text, const std::wstring& path)
{
    TSavePosition at;
    SaveTextPieces(
        [&text, &at](std::string& bytes) {
            if (at.Line >= text.LineCount())
                return false;
            AppendUtf8Piece(bytes, text.Line(at.Line), at);
            return true;
        },
        path);
}
