#include "u_PrefixAutomaton.h"

#include <algorithm>
#include <utility>

namespace {

// The most states times kinds worked out beforehand: 2 MiB, well above what the Find dialog's 511
// characters can need.
constexpr size_t MostSteps = size_t{1} << 20;

} // namespace

TPrefixAutomaton::TPrefixAutomaton(std::wstring sought, const wchar_t* lower)
    : FSought(std::move(sought)), FLower(lower), FBack(FSought.size(), 0)
{
    size_t state = 0;
    for (size_t i = 1; i < FSought.size(); ++i) {
        while (state > 0 && FSought[i] != FSought[state])
            state = FBack[state - 1];
        if (FSought[i] == FSought[state])
            ++state;
        FBack[i] = state;
    }
    std::vector<std::uint16_t> kindOfSought(0x10000, 0);
    for (const wchar_t c : FSought)
        if (kindOfSought[static_cast<unsigned short>(c)] == 0)
            kindOfSought[static_cast<unsigned short>(c)] = static_cast<std::uint16_t>(++FKinds);
    ++FKinds;
    const size_t states = FSought.size();
    FMatch = states;
    if (states * FKinds > MostSteps)
        return;
    FKindOf.resize(0x10000);
    for (size_t c = 0; c < 0x10000; ++c)
        FKindOf[c] = kindOfSought[FLower ? static_cast<unsigned short>(FLower[c]) : c];
    FNext.assign(states * FKinds, 0);
    for (size_t s = 0; s < states; ++s) {
        for (size_t kind = 0; kind < FKinds; ++kind)
            FNext[s * FKinds + kind] = s == 0 ? 0 : FNext[FBack[s - 1] * FKinds + kind];
        FNext[s * FKinds + kindOfSought[static_cast<unsigned short>(FSought[s])]] =
            static_cast<std::uint32_t>((s + 1) * FKinds);
    }
    FMatch = states * FKinds;
}
