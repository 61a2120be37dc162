#include "u_TextFile.h"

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

// A file of our own making beside the target, deleted unless it has taken the target's place.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::wstring& target) : FTarget(target)
    {
        for (unsigned attempt = 0;; ++attempt) {
            FPath = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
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

void SaveTextFile(const TMemoText& text, const std::wstring& path)
{
    if (const DWORD refusal = ReplaceRefusal(path))
        RaiseSaveError(path, refusal);
    TTemporaryFile file(path);
    std::string bytes;
    for (size_t line = 0; line < text.LineCount(); ++line) {
        if (line > 0)
            bytes += "\r\n";
        std::wstring_view rest = text.Line(line);
        while (!rest.empty()) {
            size_t length = std::min(rest.size(), PieceLength);
            // A pair of surrogates is converted whole.
            if (length < rest.size() && IsHighSurrogate(rest[length - 1]))
                --length;
            bytes += ToUtf8(rest.substr(0, length));
            rest.remove_prefix(length);
            if (bytes.size() >= FlushBytes) {
                file.Write(bytes);
                bytes.clear();
            }
        }
    }
    file.Write(bytes);
    file.Replace();
}
