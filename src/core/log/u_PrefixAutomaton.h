#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Knuth, Morris and Pratt's reading of a text for one sought text: after each character, how much of
// the sought text the text read ends with. Each character costs a step, plus steps back that never
// add up to more than the characters read, whatever the texts. Where the sought text is short enough
// (as the Find dialog's is), the steps back are worked out beforehand for every kind of character
// it holds, and each character read costs one look-up.
class TPrefixAutomaton {
public:
    // Of sought text folded by lower (none where case matters), read in text that it folds.
    TPrefixAutomaton(std::wstring sought, const wchar_t* lower);

    // The state before anything is read, and where nothing of the sought text is pending.
    static constexpr size_t Start = 0;
    // Whether the text read ends with the sought text.
    bool IsMatch(size_t state) const noexcept { return state == FMatch; }
    // The state after reading c in a state that is no match.
    size_t Read(size_t state, wchar_t c) const noexcept
    {
        if (!FNext.empty())
            return FNext[state + FKindOf[static_cast<unsigned short>(c)]];
        if (FLower)
            c = FLower[static_cast<unsigned short>(c)];
        const wchar_t* sought = FSought.data();
        const size_t* back = FBack.data();
        while (state > 0 && c != sought[state])
            state = back[state - 1];
        return c == sought[state] ? state + 1 : 0;
    }
    // The state in which reading goes on after a match.
    size_t AfterMatch() const noexcept { return FBack.back() * (FNext.empty() ? 1 : FKinds); }

private:
    std::wstring FSought;
    const wchar_t* FLower;
    // For each start of the sought text, the longest shorter start that it ends with.
    std::vector<size_t> FBack;
    // Where worked out, a state is where its steps start in FNext: each unit's kind (0 for all that
    // the sought text lacks, else one for each character it holds), and the state after each state
    // and kind.
    std::vector<std::uint16_t> FKindOf;
    size_t FKinds = 0;
    std::vector<std::uint32_t> FNext;
    size_t FMatch = 0;
};
