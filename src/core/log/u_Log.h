#pragma once

#include "u_LogText.h"
#include "u_OutputKind.h"
#include "u_TextPosition.h"
#include "u_TextSave.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The log: its text, the save of it that may be going on, and whether it is full. Every change of the
// text goes through here, made while the save reads nothing, so that the save writes the text as it
// stood when the save started; a clear during a save leaves the lines to the save.
class TLog {
public:
    // What is said of a log that became full: it dropped some of the program's output.
    static constexpr wchar_t FullReport[] = L"Text exceeds memo capacity";

    TLog() = default;
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    const TLogText& Text() const noexcept { return FText; }

    // Appends log text, as TLogText::Append takes it; gives the position from which the text is new.
    TTextPosition Append(std::wstring_view text, TOutputKind kind = TOutputKind::Program);
    // Empties the log, and forgets that it was full.
    void Clear();
    // Characters the log may hold, line breaks counted as two.
    size_t Limit() const noexcept { return FText.Limit(); }
    void SetLimit(size_t limit) noexcept { FText.SetLimit(limit); }
    // The log took none of the program's text since it was last cleared.
    bool Full() const noexcept { return FText.Full(); }

    // Saves what the log holds now to path, on a thread of its own, while the log goes on changing;
    // done is called on that thread once the save has ended, and must not throw. One at a time.
    void Save(const std::wstring& path, std::function<void()> done);
    bool Saving() const noexcept { return FSave != nullptr; }
    // Once done has been called: lets go of the save and raises what it failed with. Before the save
    // has ended, nothing: a message that says it has can come from anyone.
    void SaveEnded();

private:
    TLogText FText;
    // Declared after the text it reads: it ends (its destructor waits for it) before the text does.
    std::unique_ptr<TTextSave> FSave;
};
