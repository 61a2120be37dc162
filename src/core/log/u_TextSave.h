#pragma once

#include "u_LogText.h"
#include "u_TextFile.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Saves what a text holds at the start to a file, as SaveTextFile does, on a thread of its own, while
// the text goes on changing on its owner's thread. The owner makes every change of the text inside a
// TChange, and clears it through the save's Clear; it then waits at most for one piece of the save,
// never for all of it. Once a new line follows the text's last line, no change reaches the lines
// that the save reads but a clear, which leaves them to the save.
class TTextSave {
public:
    // Starts saving text as it stands; done is called on the save's thread once the save has ended,
    // and must not throw.
    TTextSave(TLogText& text, std::wstring path, std::function<void()> done);
    // Waits for the save's end.
    ~TTextSave();
    TTextSave(const TTextSave&) = delete;
    TTextSave& operator=(const TTextSave&) = delete;

    // Held by the text's owner around each change of the text while a save may read it; with no
    // save, it holds nothing.
    class TChange {
    public:
        explicit TChange(TTextSave* save);
        ~TChange();
        TChange(const TChange&) = delete;
        TChange& operator=(const TChange&) = delete;

    private:
        TTextSave* FSave;
    };

    // Within a TChange, clears text in place of its own Clear: its lines go on with the save, and
    // the text starts again empty, with the same limit.
    void Clear(TLogText& text);
    // Waits for the save's end and raises what it failed with.
    void Finish();
    // The save has ended: done is called, or about to be, and Finish waits no more than for that.
    bool Ended() const noexcept { return FEnded.load(std::memory_order_acquire); }

private:
    // On the save's thread: the next piece of the text, read while the owner changes nothing.
    bool NextPiece(std::string& bytes);

    SRWLOCK FLock = SRWLOCK_INIT;
    const TLogText* FText;
    std::unique_ptr<TLogText> FKept; // the text's lines once the owner has cleared it
    size_t FLineCount;
    // The last line as it was at the start: a lone CR may replace its text until a line follows it.
    std::wstring FLastLine;
    TSavePosition FAt;
    std::exception_ptr FError;
    std::atomic<bool> FEnded = false;
    std::thread FThread;
};
