#include "vcl_MemoTextRange.h"

#include "u_Owned.h"
#include "u_TextCopy.h"
#include "u_TextSearch.h"
#include "vcl_HighContrast.h"
#include "vcl_LogColours.h"
#include "vcl_MemoViewCall.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <tuple>

namespace {

TTextUnit Supported(Uia::TextUnit unit)
{
    switch (unit) {
    case Uia::TextUnit_Character:
        return TTextUnit::Character;
    case Uia::TextUnit_Word:
        return TTextUnit::Word;
    case Uia::TextUnit_Line:
    case Uia::TextUnit_Paragraph:
        return TTextUnit::Line;
    default:
        return TTextUnit::Document;
    }
}

TTextPosition& EndpointOf(TTextPosition& start, TTextPosition& end, Uia::TextPatternRangeEndpoint endpoint)
{
    return endpoint == Uia::TextPatternRangeEndpoint_Start ? start : end;
}

HRESULT SafeArrayOfDoubles(const std::vector<double>& values, SAFEARRAY** result)
{
    *result = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    if (!*result)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
        double value = values[static_cast<size_t>(i)];
        SafeArrayPutElement(*result, &i, &value);
    }
    return S_OK;
}

// A piece of a copy takes a few milliseconds.
constexpr size_t CopyPiece = 4'000'000;

template <class TChar>
struct TSysStringTraits {
    using TValue = TChar*;
    static TValue Empty() noexcept { return nullptr; }
    static bool IsOpen(TValue text) noexcept { return text != nullptr; }
    static void Close(TValue text) noexcept { SysFreeString(text); }
};
using TBstr = TOwned<TSysStringTraits<OLECHAR>>;

} // namespace

HRESULT NewTextString(const std::function<HRESULT(const TSpanBody&)>& withSpan, size_t maxLength, BSTR* result)
{
    TBstr text;
    std::optional<TTextCopy> copy;
    const auto roomFits = [&] { return text.IsOpen() && SysStringLen(text.Get()) == copy->Length(); };
    for (bool done = false; !done;) {
        const HRESULT status = withSpan([&](const TLogText& model, TTextPosition from, TTextPosition to) {
            if (!copy)
                copy.emplace(model, from, to, maxLength);
            // The room is made between calls, off the view's thread where the call comes from another.
            if (!roomFits())
                return S_OK;
            switch (copy->Next(model, text.Get(), CopyPiece)) {
            case TTextCopy::TStep::Done:
                done = true;
                break;
            case TTextCopy::TStep::Again:
                copy.reset();
                break;
            case TTextCopy::TStep::More:
                break;
            }
            return S_OK;
        });
        if (FAILED(status))
            return status;
        if (!done && copy && !roomFits()) {
            if (copy->Length() > UINT_MAX / sizeof(wchar_t))
                return E_OUTOFMEMORY;
            text.Reset(SysAllocStringLen(nullptr, static_cast<UINT>(copy->Length())));
            if (!text.IsOpen())
                return E_OUTOFMEMORY;
        }
    }
    *result = text.Release();
    return S_OK;
}

HRESULT NewMemoTextRange(const TMemoDocument& document, TTextPosition start, TTextPosition end,
                         Uia::ITextRangeProvider** result)
{
    *result = new TMemoTextRange(document, start, end);
    return S_OK;
}

HRESULT NewMemoTextRanges(const TMemoDocument& document,
                          const std::vector<std::pair<TTextPosition, TTextPosition>>& spans, SAFEARRAY** result)
{
    *result = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(spans.size()));
    if (!*result)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(spans.size()); ++i) {
        const auto& [start, end] = spans[static_cast<size_t>(i)];
        // The array takes a reference of its own.
        const auto range = TInterfacePtr<Uia::ITextRangeProvider>::Adopt(new TMemoTextRange(document, start, end));
        SafeArrayPutElement(*result, &i, range.Get());
    }
    return S_OK;
}

// ---- TMemoTextRange

TMemoTextRange::TMemoTextRange(TMemoDocument document, TTextPosition start, TTextPosition end)
    : FDocument(std::move(document)), FStart(std::min(start, end)), FEnd(std::max(start, end))
{
}

template <class TBody>
HRESULT TMemoTextRange::WithRange(TBody&& body)
{
    return WithView(*FDocument.Link, [&](IMemoView& view) {
        const TLogText& text = view.Model();
        FStart = text.InText(FStart);
        FEnd = std::max(FStart, text.InText(FEnd));
        return body(view, text);
    });
}

TMemoTextRange* TMemoTextRange::Same(Uia::ITextRangeProvider* range) const
{
    void* ours = nullptr;
    if (!range || FAILED(range->QueryInterface(IID_TMemoTextRange, &ours)))
        return nullptr;
    // The caller's reference keeps the range alive.
    auto* typed = static_cast<TMemoTextRange*>(static_cast<Uia::ITextRangeProvider*>(ours));
    typed->Release();
    if (typed->FDocument.Link != FDocument.Link)
        return nullptr;
    const TLogText& text = FDocument.Link->View->Model();
    typed->FStart = text.InText(typed->FStart);
    typed->FEnd = std::max(typed->FStart, text.InText(typed->FEnd));
    return typed;
}

HRESULT TMemoTextRange::Clone(Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithRange([&](IMemoView&, const TLogText&) { return NewMemoTextRange(FDocument, FStart, FEnd, result); });
}

HRESULT TMemoTextRange::Compare(Uia::ITextRangeProvider* range, BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = FALSE;
    return WithRange([&](IMemoView&, const TLogText&) {
        const TMemoTextRange* other = Same(range);
        *result = other && other->FStart == FStart && other->FEnd == FEnd;
        return S_OK;
    });
}

HRESULT TMemoTextRange::CompareEndpoints(Uia::TextPatternRangeEndpoint endpoint, Uia::ITextRangeProvider* targetRange,
                                         Uia::TextPatternRangeEndpoint targetEndpoint, int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    return WithRange([&](IMemoView&, const TLogText& text) {
        TMemoTextRange* target = Same(targetRange);
        if (!target)
            return E_INVALIDARG;
        const auto mine = static_cast<long long>(text.OffsetOf(EndpointOf(FStart, FEnd, endpoint)));
        const auto theirs =
            static_cast<long long>(text.OffsetOf(EndpointOf(target->FStart, target->FEnd, targetEndpoint)));
        *result = static_cast<int>(std::clamp<long long>(mine - theirs, INT_MIN, INT_MAX));
        return S_OK;
    });
}

HRESULT TMemoTextRange::ExpandToEnclosingUnit(Uia::TextUnit unit)
{
    return WithRange([&](IMemoView&, const TLogText& text) {
        std::tie(FStart, FEnd) = text.UnitAround(FStart, Supported(unit));
        return S_OK;
    });
}

HRESULT TMemoTextRange::FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithRange([&](IMemoView&, const TLogText&) {
        // All of the text is read-only, and has no other attribute that varies; an empty range holds
        // no text to have one.
        if (FStart != FEnd && attribute == Uia::IsReadOnlyAttributeId && value.vt == VT_BOOL &&
            value.boolVal == VARIANT_TRUE)
            return NewMemoTextRange(FDocument, FStart, FEnd, result);
        return S_OK;
    });
}

HRESULT TMemoTextRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithRange([&](IMemoView&, const TLogText& model) {
        const size_t length = text ? SysStringLen(text) : 0;
        if (length == 0)
            return E_INVALIDARG;
        // Find's own search, in place, with its case rule; a match may cross line breaks.
        const TTextSearch search{std::wstring(text, length), ignoreCase == FALSE, false, backward == FALSE};
        if (const auto match = FindInText(model, search, FStart, FEnd))
            return NewMemoTextRange(FDocument, match->From, match->To, result);
        return S_OK;
    });
}

namespace {

// The colours of the characters from one position to another, where they are all the same; those at
// from for an empty range.
std::optional<TColours> ColoursOver(const TLogText& text, TTextPosition from, TTextPosition to)
{
    size_t next = 0;
    const TColours first = text.ColoursAt(from, next);
    if (!text.HasColours())
        return first;
    for (size_t line = from.Line; line <= to.Line; ++line) {
        const size_t end = line == to.Line ? to.Column : text.Line(line).size();
        for (size_t column = line == from.Line ? from.Column : 0; column < end; column = std::max(next, column + 1))
            if (text.ColoursAt({line, column}, next) != first)
                return std::nullopt;
    }
    return first;
}

} // namespace

HRESULT TMemoTextRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    VariantInit(result);
    return WithRange([&](IMemoView&, const TLogText& text) {
        const auto& core = Uia::Core();
        if (attribute == Uia::IsReadOnlyAttributeId) {
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
        } else if (attribute == Uia::ForegroundColorAttributeId || attribute == Uia::BackgroundColorAttributeId) {
            // The colours as the log draws them, where they are the same over the whole range.
            const auto colours = ColoursOver(text, FStart, FEnd);
            if (colours) {
                const TDrawnColours drawn = DrawnColours(*colours, HighContrastOn());
                result->vt = VT_I4;
                result->lVal = static_cast<LONG>(attribute == Uia::ForegroundColorAttributeId ? drawn.Text
                                                                                              : drawn.Background);
            } else if (core.GetReservedMixedAttributeValue &&
                       SUCCEEDED(core.GetReservedMixedAttributeValue(&result->punkVal))) {
                result->vt = VT_UNKNOWN;
            }
        } else if (core.GetReservedNotSupportedValue) {
            if (SUCCEEDED(core.GetReservedNotSupportedValue(&result->punkVal)))
                result->vt = VT_UNKNOWN;
        }
        return S_OK;
    });
}

HRESULT TMemoTextRange::GetBoundingRectangles(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithRange([&](IMemoView& view, const TLogText& text) {
        // An empty range covers no text, so it has no rectangles; nor has what lies out of view.
        std::vector<double> rectangles;
        const auto [top, afterBottom] = view.LinesInView();
        const RECT shown = view.TextRect();
        const size_t first = std::max(FStart.Line, top);
        const size_t last = std::min(FEnd.Line + 1, afterBottom);
        for (size_t line = first; FStart != FEnd && line < last; ++line) {
            // A range that ends at the start of a line holds only the break before it.
            if (line == FEnd.Line && FEnd.Column == 0 && line > FStart.Line)
                break;
            const size_t from = line == FStart.Line ? FStart.Column : 0;
            const size_t to = line == FEnd.Line ? FEnd.Column : text.Line(line).size();
            // A line break in the range is as wide as a blank there.
            const LONG breakWidth = line < FEnd.Line ? view.BlankWidth() : 0;
            const POINT left = view.PointOf({line, from});
            const LONG x = std::max(left.x, shown.left);
            const LONG right = std::min(view.PointOf({line, to}).x + breakWidth, shown.right);
            if (right <= x)
                continue;
            rectangles.insert(rectangles.end(), {static_cast<double>(x), static_cast<double>(left.y),
                                                 static_cast<double>(right - x),
                                                 static_cast<double>(view.LineHeight())});
        }
        return SafeArrayOfDoubles(rectangles, result);
    });
}

HRESULT TMemoTextRange::GetEnclosingElement(IRawElementProviderSimple** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithRange([&](IMemoView&, const TLogText&) {
        *result = TInterfacePtr<IRawElementProviderSimple>(FDocument.Element).Detach();
        return S_OK;
    });
}

HRESULT TMemoTextRange::GetText(int maxLength, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (maxLength < -1)
        return WithRange([](IMemoView&, const TLogText&) { return E_INVALIDARG; });
    return ComMethod([&] {
        return NewTextString(
            [&](const TSpanBody& body) {
                return WithRange([&](IMemoView&, const TLogText& text) { return body(text, FStart, FEnd); });
            },
            maxLength < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(maxLength), result);
    });
}

HRESULT TMemoTextRange::Move(Uia::TextUnit unit, int count, int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    return WithRange([&](IMemoView&, const TLogText& text) {
        const TTextUnit supported = Supported(unit);
        if (count == 0)
            return S_OK;
        if (FStart == FEnd) {
            *result = text.Move(FStart, supported, count);
            FEnd = FStart;
            return S_OK;
        }
        // A range of text moves as a whole unit, from the start of the unit it begins in.
        TTextPosition start = text.UnitAround(FStart, supported).first;
        *result = text.Move(start, supported, count, true);
        std::tie(FStart, FEnd) = text.UnitAround(start, supported);
        return S_OK;
    });
}

HRESULT TMemoTextRange::MoveEndpointByUnit(Uia::TextPatternRangeEndpoint endpoint, Uia::TextUnit unit, int count,
                                           int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    return WithRange([&](IMemoView&, const TLogText& text) {
        *result = text.Move(EndpointOf(FStart, FEnd, endpoint), Supported(unit), count);
        // An endpoint moved past the other takes it along.
        if (FEnd < FStart)
            (endpoint == Uia::TextPatternRangeEndpoint_Start ? FEnd : FStart) = EndpointOf(FStart, FEnd, endpoint);
        return S_OK;
    });
}

HRESULT TMemoTextRange::MoveEndpointByRange(Uia::TextPatternRangeEndpoint endpoint,
                                            Uia::ITextRangeProvider* targetRange,
                                            Uia::TextPatternRangeEndpoint targetEndpoint)
{
    return WithRange([&](IMemoView&, const TLogText&) {
        TMemoTextRange* target = Same(targetRange);
        if (!target)
            return E_INVALIDARG;
        const TTextPosition to = EndpointOf(target->FStart, target->FEnd, targetEndpoint);
        EndpointOf(FStart, FEnd, endpoint) = to;
        if (FEnd < FStart)
            FStart = FEnd = to;
        return S_OK;
    });
}

HRESULT TMemoTextRange::Select()
{
    return WithRange([&](IMemoView& view, const TLogText&) {
        view.Select(FStart, FEnd);
        return S_OK;
    });
}

HRESULT TMemoTextRange::AddToSelection()
{
    // The log has one selection, which Select sets.
    return WithRange([](IMemoView&, const TLogText&) { return Uia::InvalidOperation; });
}

HRESULT TMemoTextRange::RemoveFromSelection()
{
    return WithRange([](IMemoView&, const TLogText&) { return Uia::InvalidOperation; });
}

HRESULT TMemoTextRange::ScrollIntoView(BOOL alignToTop)
{
    return WithRange([&](IMemoView& view, const TLogText&) {
        view.ShowRange(FStart, FEnd, alignToTop != FALSE);
        return S_OK;
    });
}

HRESULT TMemoTextRange::GetChildren(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithRange([&](IMemoView&, const TLogText&) {
        *result = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}
