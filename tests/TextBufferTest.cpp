/*
 * Drives a TTextBuffer and a std::wstring through the same steps and demands that they hold the
 * same text afterwards. A case is a name and a list of steps; the parameterized test takes the
 * steps in order, does them to both sides, and compares size and text before going on. A separate
 * test covers moving a buffer.
 */
#include "u_TextBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What a step does to the buffer and to a string beside it, which the buffer must equal after it.
struct TBufferStep {
    enum TKind { Reserve, Append, Truncate, Clear } Kind;
    size_t Count;   // characters to reserve, append or keep
    wchar_t Letter; // what is appended
};

struct TBufferCase {
    const char* Name;
    std::vector<TBufferStep> Steps;
};

void PrintTo(const TBufferCase& c, std::ostream* out)
{
    *out << c.Name;
}

constexpr size_t Step = 512 * 1024; // characters committed at a time

// Sizes are set against Step and the reservation: the first case ends at 3 * Step + 8 characters,
// inside its 4 * Step, while the second asks for 10 and reaches 16 with its second append.
const TBufferCase BufferCases[] = {
    {"AppendsWithinTheReservation", {{TBufferStep::Reserve, 4 * Step, 0}, {TBufferStep::Append, 5, L'a'},
                                     {TBufferStep::Append, Step, L'b'}, {TBufferStep::Append, 2 * Step + 3, L'c'}}},
    {"GrowsPastTheReservationKeepingTheText",
     {{TBufferStep::Reserve, 10, 0}, {TBufferStep::Append, 7, L'a'}, {TBufferStep::Append, 9, L'b'},
      {TBufferStep::Append, Step + 1, L'c'}}},
    {"AppendsWithNothingReserved", {{TBufferStep::Append, 3, L'a'}, {TBufferStep::Append, 2 * Step, L'b'}}},
    {"ReservingLessKeepsWhatIsThere",
     {{TBufferStep::Reserve, 2 * Step, 0}, {TBufferStep::Append, Step, L'a'}, {TBufferStep::Reserve, 5, 0},
      {TBufferStep::Append, Step, L'b'}}},
    {"TruncatesAndAppendsAfter",
     {{TBufferStep::Append, Step + 10, L'a'}, {TBufferStep::Truncate, 4, 0}, {TBufferStep::Append, 3, L'b'},
      {TBufferStep::Truncate, 100, 0}}},
    {"ClearedFillsAgain",
     {{TBufferStep::Reserve, 3 * Step, 0}, {TBufferStep::Append, 2 * Step, L'a'}, {TBufferStep::Clear, 0, 0},
      {TBufferStep::Append, 6, L'b'}, {TBufferStep::Append, 3 * Step, L'c'}}},
};

class TextBufferTable : public ::testing::TestWithParam<TBufferCase> {};

TEST_P(TextBufferTable, HoldsWhatAStringHolds)
{
    TTextBuffer buffer;
    std::wstring expected;
    size_t stepIndex = 0;
    for (const TBufferStep& step : GetParam().Steps) {
        switch (step.Kind) {
        case TBufferStep::Reserve: buffer.Reserve(step.Count); break;
        case TBufferStep::Append: {
            // Each character tells where it stands, so that a piece moved to the wrong place shows.
            std::wstring piece(step.Count, step.Letter);
            // Marks stand 4093 characters apart, the first at the start of the piece, and hold the
            // last digit of their position in the whole text. With 16 characters already there,
            // piece[0] becomes 6 and piece[4093] becomes 9, from 4109.
            for (size_t i = 0; i < piece.size(); i += 4093)
                piece[i] = static_cast<wchar_t>(L'0' + (expected.size() + i) % 10);
            buffer.Append(piece);
            expected += piece;
            break;
        }
        case TBufferStep::Truncate:
            buffer.Truncate(step.Count);
            // resize alone would lengthen a shorter string with null characters, while truncating
            // to more than the size must change nothing: 7 characters truncated to 100 stay 7.
            expected.resize(std::min(expected.size(), step.Count));
            break;
        case TBufferStep::Clear:
            buffer.Clear();
            expected.clear();
            break;
        }
        ASSERT_EQ(buffer.Size(), expected.size()) << "after step " << stepIndex;
        // Compared inside ASSERT_TRUE, a mismatch does not print both texts, which pass a million
        // characters in some cases.
        ASSERT_TRUE(buffer.View() == expected) << "after step " << stepIndex;
        ++stepIndex;
    }
}

TEST(TextBuffer, MovedTakesTheText)
{
    TTextBuffer first;
    first.Append(L"first text");
    TTextBuffer second(std::move(first));
    EXPECT_TRUE(second.View() == L"first text");
    TTextBuffer third;
    third.Append(L"third");
    // The target already holds text of its own, which the assignment must replace; the append
    // further down shows that the taken text can still grow.
    third = std::move(second);
    EXPECT_TRUE(third.View() == L"first text");
    third.Append(L", more");
    EXPECT_TRUE(third.View() == L"first text, more");
}

INSTANTIATE_TEST_SUITE_P(Cases, TextBufferTable, ::testing::ValuesIn(BufferCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace
