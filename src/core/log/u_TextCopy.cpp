#include "u_TextCopy.h"

#include <algorithm>

TTextCopy::TTextCopy(const TLogText& text, TTextPosition from, TTextPosition to, size_t maxLength)
    : FAt(from), FTo(std::max(from, to)), FClears(text.Clears()), FLastLineChanges(text.LastLineChanges()),
      FLastLine(text.LineCount() - 1)
{
    text.Pieces(FAt, FTo, maxLength, [this](std::wstring_view piece) { FLength += piece.size(); });
}

TTextCopy::TStep TTextCopy::Next(const TLogText& text, wchar_t* room, size_t piece) noexcept
{
    if (text.Clears() != FClears)
        return TStep::Again;
    if (text.LastLineChanges() != FLastLineChanges) {
        if (FInLastLine)
            return TStep::Again;
        // Lines that came since stand: only the one last now can change again.
        FLastLineChanges = text.LastLineChanges();
        FLastLine = text.LineCount() - 1;
    }
    if (FTo.Line >= text.LineCount() || FTo.Column > text.Line(FTo.Line).size() ||
        FAt.Column > text.Line(FAt.Line).size())
        return TStep::Again;
    // A piece takes a line break whole.
    piece = std::max(piece, TLogText::LineBreakLength);
    size_t budget = FLength - FCopied <= 2 * piece ? FLength - FCopied : piece;
    while (FCopied < FLength) {
        const std::wstring_view line = text.Line(FAt.Line);
        const size_t lineEnd = FAt.Line == FTo.Line ? FTo.Column : line.size();
        const size_t count = std::min({lineEnd - FAt.Column, budget, FLength - FCopied});
        std::copy_n(line.data() + FAt.Column, count, room + FCopied);
        FCopied += count;
        budget -= count;
        FAt.Column += count;
        FInLastLine = FInLastLine || (count > 0 && FAt.Line == FLastLine);
        if (FAt.Column < lineEnd || FAt.Line == FTo.Line || FCopied == FLength ||
            budget < TLogText::LineBreakLength)
            break;
        std::copy_n(L"\r\n", TLogText::LineBreakLength, room + FCopied);
        FCopied += TLogText::LineBreakLength;
        budget -= TLogText::LineBreakLength;
        FAt = {FAt.Line + 1, 0};
    }
    if (FCopied == FLength)
        return TStep::Done;
    return FAt == FTo ? TStep::Again : TStep::More;
}
