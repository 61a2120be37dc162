// Find over a full log of 100 M characters that repeats what is sought, with sought text of the
// Find dialog's 511 characters that nowhere matches (or matches nowhere as a whole word): a long
// shared start, a run of one character, a period of two, and text across line breaks (as UI
// Automation's FindText may seek); and, for comparison, text sought over log lines as a run writes them.
// Each is timed down from the start and up from the end, to
// "Cannot find", in rounds; prints the median and range of each beside its target.
#include "BenchSupport.h"
#include "u_LogText.h"
#include "u_TextSearch.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 5;
constexpr size_t FindLength = 511;
constexpr size_t FullLog = TLogText::DefaultLimit - TLogText::OwnLineRoom;

std::wstring Repeated(std::wstring_view piece, size_t length)
{
    std::wstring text;
    text.reserve(length);
    while (text.size() + piece.size() <= length)
        text += piece;
    return text;
}

// Fills the log with piece again and again, in appends of about 1 M characters.
void Fill(TLogText& log, std::wstring_view piece)
{
    log.Clear();
    const std::wstring chunk = Repeated(piece, 1'000'000);
    while (log.Length() + chunk.size() <= FullLog)
        log.Append(chunk);
}

struct TCase {
    const char* Name;
    std::wstring Text; // repeated to fill the log
    std::wstring What;
    bool WholeWord = false;
};

void Bench(TLogText& log, const TCase& c)
{
    Fill(log, c.Text);
    const std::string name = std::string(c.Name) + ", " + std::to_string(c.What.size()) + " characters";
    TFigure down(name + ", down", "s", TTarget::AtMost(0.25, "s"));
    TFigure up(name + ", up", "s", TTarget::AtMost(0.25, "s"));
    for (int round = 0; round < Rounds; ++round) {
        for (const bool goingDown : {true, false}) {
            const auto start = Clock::now();
            const auto found = FindInText(log, {c.What, false, c.WholeWord, goingDown}, goingDown ? TTextPosition{} : log.End());
            (goingDown ? down : up).Add(std::chrono::duration<double>(Clock::now() - start).count());
            if (found)
                Fail(std::string(c.Name) + ": found what is not there");
        }
    }
    down.Print();
    up.Print();
}

} // namespace

int main()
{
    const std::wstring as(FindLength - 1, L'a');
    const std::wstring hexLine = L"0000a0f0  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|";
    const std::vector<TCase> cases = {
        {"a word not there, component lines", L"Wrote component 1234.bin into the unpacked folder" + std::wstring(48, L'.') + L"\n", L"Needle"},
        {"a long text not there, component lines", L"Wrote component 1234.bin into the unpacked folder" + std::wstring(48, L'.') + L"\n", L"Wrote component 1234.bin into the packed folder"},
        {"a long shared start, one line of a", L"a", as + L"b"},
        {"a long shared start with its end, one line of a", L"a", as.substr(0, 255) + L"b" + as.substr(0, 255)},
        {"a run of one character, lines of 510 a", std::wstring(510, L'a') + L"\n", as + L"a"},
        {"a run of one character as a whole word, one line of a", L"a", as + L"a", true},
        {"a period of two, one line of ab", L"ab", Repeated(L"ab", FindLength - 1) + L"b"},
        {"a hex dump, across its lines", hexLine + L"\n", Repeated(hexLine + L"\r\n", FindLength - 12) + L"0000a0f1"},
        {"across line breaks, lines of a", L"a\n", Repeated(L"a\r\n", FindLength - 1) + L"b"},
    };
    TLogText log;
    for (const TCase& c : cases)
        Bench(log, c);
}
