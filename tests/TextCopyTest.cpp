#include "u_TextCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

TLogText TextOf(std::wstring_view text)
{
    TLogText model;
    model.Append(text);
    return model;
}

// Runs a copy to its end, piece by piece, with change made to the text after the first piece; gives
// the text copied and the steps, or "again" where the copy had to start again.
struct TOutcome {
    std::wstring Text;
    int Pieces = 0;
    bool Again = false;
};

TOutcome CopyInPieces(TLogText& text, TTextPosition from, TTextPosition to, size_t maxLength, size_t piece,
                      const std::function<void(TLogText&)>& change = {})
{
    TTextCopy copy(text, from, to, maxLength);
    std::wstring room(copy.Length(), L'#');
    TOutcome outcome;
    for (size_t copied = 0;;) {
        const TTextCopy::TStep step = copy.Next(text, room.data(), piece);
        if (step == TTextCopy::TStep::Again) {
            outcome.Again = true;
            return outcome;
        }
        ++outcome.Pieces;
        const size_t now = room.find(L'#') == std::wstring::npos ? room.size() : room.find(L'#');
        EXPECT_LE(now - copied, 2 * std::max<size_t>(piece, 2)) << "one piece took more than it may";
        copied = now;
        if (step == TTextCopy::TStep::Done)
            break;
        if (outcome.Pieces == 1 && change)
            change(text);
    }
    outcome.Text = room;
    return outcome;
}

// In pieces of any size, the copy is the text from one position to the other, as Text gives it.
TEST(TextCopy, InPiecesOfAnySizeCopiesWhatTextGives)
{
    TLogText text = TextOf(L"first line\n\nx\U0001F600y and more\nabc\n\nlast");
    const TTextPosition end = text.End();
    const struct {
        TTextPosition From;
        TTextPosition To;
        size_t MaxLength = 0;
    } spans[] = {
        {{}, end, static_cast<size_t>(-1)}, {{0, 3}, {3, 2}, static_cast<size_t>(-1)}, {{2, 1}, {2, 3}, 99},
        {{}, end, 11},  {{}, end, 12}, {{}, end, 15}, {{2, 0}, {2, 2}, 1}, {{1, 0}, {1, 0}, 5}, {{4, 0}, end, 3},
    };
    for (const auto& span : spans) {
        for (const size_t piece : {1, 2, 3, 5, 8, 1000}) {
            SCOPED_TRACE(testing::Message() << "from " << text.OffsetOf(span.From) << " to " << text.OffsetOf(span.To)
                                            << ", at most " << span.MaxLength << ", pieces of " << piece);
            const TOutcome outcome = CopyInPieces(text, span.From, span.To, span.MaxLength, piece);
            EXPECT_FALSE(outcome.Again);
            EXPECT_EQ(outcome.Text, text.Text(span.From, span.To, span.MaxLength));
        }
    }
}

// What happens to the text between two pieces: growing changes nothing copied; a Clear starts the
// copy again, and so does a change of the last line once part of it is copied, or one that leaves it
// short of the end; a last line changed before the copy comes to it is taken as it is then.
TEST(TextCopy, StartsAgainWhereTheTextChangedUnderIt)
{
    const struct {
        const char* Name;
        const wchar_t* Before;
        size_t Piece;
        std::function<void(TLogText&)> Change;
        const wchar_t* Copied; // none: the copy starts again
    } cases[] = {
        {"MoreLines", L"one\ntwo\nthree", 3, [](TLogText& t) { t.Append(L" and\nfour\n"); }, L"one\r\ntwo\r\nthree"},
        {"AClear", L"one\ntwo\nthree", 3, [](TLogText& t) { t.Clear(); }, nullptr},
        {"AClearAndTheSameText", L"one\ntwo\nthree", 3,
         [](TLogText& t) {
             t.Clear();
             t.Append(L"one\ntwo\nthree");
         },
         nullptr},
        {"TheLastLineChangedOnceCopiedInPart", L"50 % of the components", 3,
         [](TLogText& t) { t.Append(L"\r60 % of the components"); }, nullptr},
        {"TheLastLineWrittenOverOnceCopiedInPart", L"50 % of the components", 3,
         [](TLogText& t) { t.Append(L"\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b60"); }, nullptr},
        {"TheLastLineErasedOnceCopiedInPart", L"50 % of the components", 3,
         [](TLogText& t) { t.Append(L"\r\x1b[K"); }, nullptr},
        {"TheLastLineChangedBeforeTheCopyCameToIt", L"one\ntwo\n50 %", 3, [](TLogText& t) { t.Append(L"\r60 %"); },
         L"one\r\ntwo\r\n60 %"},
        {"TheLastLineLongerBeforeTheCopyCameToIt", L"one\ntwo\n5 %", 3, [](TLogText& t) { t.Append(L"\r60 %"); },
         L"one\r\ntwo\r\n60 "},
        {"TheLastLineShorterBeforeTheCopyCameToIt", L"one\ntwo\n50 %", 3, [](TLogText& t) { t.Append(L"\r6"); },
         nullptr},
        {"TheLastLineChangedAfterALineBreak", L"one\ntwo\n50 %", 3,
         [](TLogText& t) { t.Append(L"\n\r60 %"); }, L"one\r\ntwo\r\n50 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogText text = TextOf(c.Before);
        const TOutcome outcome = CopyInPieces(text, {}, text.End(), static_cast<size_t>(-1), c.Piece, c.Change);
        EXPECT_EQ(outcome.Again, c.Copied == nullptr);
        if (c.Copied) {
            EXPECT_EQ(outcome.Text, c.Copied);
        }
    }
}

} // namespace
