#pragma once

#include <string>
#include <string_view>

// The text a log holds after the runner's log text has been added to it piece by piece, as a console
// shows it: LF ends a line, and CRs just before it change nothing; a CR followed by text drops the
// text of the last line so far, what follows replacing it.
class TConsoleOracle {
public:
    void Append(std::wstring_view text);
    const std::wstring& Text() const noexcept { return FText; }

private:
    std::wstring FText;
    bool FPendingCr = false;
};
