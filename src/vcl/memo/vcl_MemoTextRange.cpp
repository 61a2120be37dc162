#include "vcl_MemoTextRange.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace {

using TPosition = TMemo::TPosition;

// Asked of a range to tell ours from another provider's.
constexpr IID IID_TMemoTextRange{0x8fb60877, 0xb074, 0x421e, {0x84, 0xb1, 0x01, 0x29, 0x83, 0x1e, 0x13, 0xc9}};

enum class TUnit { Character, Word, Line, Document };

TUnit Supported(Uia::TextUnit unit)
{
    switch (unit) {
    case Uia::TextUnit_Character:
        return TUnit::Character;
    case Uia::TextUnit_Word:
        return TUnit::Word;
    case Uia::TextUnit_Line:
    case Uia::TextUnit_Paragraph:
        return TUnit::Line;
    default:
        return TUnit::Document;
    }
}

TPosition DocumentEnd(const TMemo& memo)
{
    const auto last = static_cast<size_t>(memo.LineCount() - 1);
    return {last, memo.Line(last).size()};
}

TPosition InText(const TMemo& memo, TPosition position)
{
    const size_t line = std::min(position.Line, static_cast<size_t>(memo.LineCount() - 1));
    return {line, std::min(position.Column, memo.Line(line).size())};
}

// One character on, a line break being one; false at the end.
bool NextCharacter(const TMemo& memo, TPosition& position)
{
    if (position.Column < memo.Line(position.Line).size())
        ++position.Column;
    else if (position.Line + 1 < static_cast<size_t>(memo.LineCount()))
        position = {position.Line + 1, 0};
    else
        return false;
    return true;
}

bool PreviousCharacter(const TMemo& memo, TPosition& position)
{
    if (position.Column > 0)
        --position.Column;
    else if (position.Line > 0)
        position = {position.Line - 1, memo.Line(position.Line - 1).size()};
    else
        return false;
    return true;
}

enum class TCharacterKind { Blank, Word, Punctuation };

TCharacterKind KindOf(wchar_t c)
{
    if (std::iswspace(c))
        return TCharacterKind::Blank;
    return IsCharAlphaNumericW(c) || c == L'_' ? TCharacterKind::Word : TCharacterKind::Punctuation;
}

// A word is a run of letters and digits, or of other marks, with the blanks after it; a line
// starts a word. The end of the text starts nothing, unless the text is empty.
bool IsUnitStart(const TMemo& memo, TPosition position, TUnit unit)
{
    if (position == DocumentEnd(memo))
        return position == TPosition{};
    switch (unit) {
    case TUnit::Character:
        return true;
    case TUnit::Word: {
        const std::wstring_view line = memo.Line(position.Line);
        if (position.Column == 0)
            return true;
        if (position.Column >= line.size())
            return false;
        const TCharacterKind kind = KindOf(line[position.Column]);
        return kind != TCharacterKind::Blank && kind != KindOf(line[position.Column - 1]);
    }
    case TUnit::Line:
        return position.Column == 0;
    case TUnit::Document:
        return position == TPosition{};
    }
    return false;
}

// To the start of the next unit, or to the end of the text; false when already there.
bool StepForward(const TMemo& memo, TPosition& position, TUnit unit)
{
    const TPosition end = DocumentEnd(memo);
    if (position == end)
        return false;
    if (unit == TUnit::Line)
        position = position.Line == end.Line ? end : TPosition{position.Line + 1, 0};
    else if (unit == TUnit::Document)
        position = end;
    else
        while (NextCharacter(memo, position) && !IsUnitStart(memo, position, unit)) {
        }
    return true;
}

// To the start of the unit before; false at the start of the text.
bool StepBack(const TMemo& memo, TPosition& position, TUnit unit)
{
    if (position == TPosition{})
        return false;
    if (unit == TUnit::Line)
        position = {position.Column > 0 ? position.Line : position.Line - 1, 0};
    else if (unit == TUnit::Document)
        position = {};
    else
        while (PreviousCharacter(memo, position) && !IsUnitStart(memo, position, unit)) {
        }
    return true;
}

TPosition UnitStart(const TMemo& memo, TPosition position, TUnit unit)
{
    if (!IsUnitStart(memo, position, unit))
        StepBack(memo, position, unit);
    return position;
}

TPosition UnitEnd(const TMemo& memo, TPosition start, TUnit unit)
{
    StepForward(memo, start, unit);
    return start;
}

int MoveBy(const TMemo& memo, TPosition& position, TUnit unit, int count)
{
    int moved = 0;
    while (moved < count && StepForward(memo, position, unit))
        ++moved;
    while (moved > count && StepBack(memo, position, unit))
        --moved;
    return moved;
}

// Characters from one position to another, a line break counting as one.
long long Distance(const TMemo& memo, TPosition from, TPosition to)
{
    if (to < from)
        return -Distance(memo, to, from);
    long long characters = 0;
    for (size_t line = from.Line; line < to.Line; ++line)
        characters += static_cast<long long>(memo.Line(line).size()) + 1;
    return characters + static_cast<long long>(to.Column) - static_cast<long long>(from.Column);
}

// The position that many characters of MemoText on, CR LF being two characters there.
TPosition Advance(const TMemo& memo, TPosition position, size_t characters)
{
    while (characters > 0) {
        const size_t length = memo.Line(position.Line).size();
        if (position.Column < length) {
            const size_t step = std::min(characters, length - position.Column);
            position.Column += step;
            characters -= step;
        } else if (!NextCharacter(memo, position)) {
            break;
        } else {
            characters -= std::min<size_t>(characters, 2);
        }
    }
    return position;
}

TPosition& EndpointOf(TPosition& start, TPosition& end, Uia::TextPatternRangeEndpoint endpoint)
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

} // namespace

std::wstring MemoText(const TMemo& memo, TPosition from, TPosition to, size_t maxLength)
{
    std::wstring text;
    for (TPosition at = from; at < to && text.size() < maxLength; at = {at.Line + 1, 0}) {
        const std::wstring_view line = memo.Line(at.Line);
        if (at.Line == to.Line) {
            text += line.substr(at.Column, to.Column - at.Column);
            break;
        }
        (text += line.substr(at.Column)) += L"\r\n";
    }
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

HRESULT NewMemoTextRange(const TInterfacePtr<TMemoAutomationProvider>& provider, TPosition start, TPosition end,
                         Uia::ITextRangeProvider** result)
{
    *result = new TMemoTextRange(provider, start, end);
    return S_OK;
}

HRESULT NewMemoTextRanges(const TInterfacePtr<TMemoAutomationProvider>& provider,
                          const std::vector<std::pair<TPosition, TPosition>>& spans, SAFEARRAY** result)
{
    *result = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(spans.size()));
    if (!*result)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(spans.size()); ++i) {
        const auto& [start, end] = spans[static_cast<size_t>(i)];
        // The array takes a reference of its own.
        const auto range = TInterfacePtr<Uia::ITextRangeProvider>::Adopt(new TMemoTextRange(provider, start, end));
        SafeArrayPutElement(*result, &i, range.Get());
    }
    return S_OK;
}

// ---- TMemoTextRange

TMemoTextRange::TMemoTextRange(TInterfacePtr<TMemoAutomationProvider> provider, TPosition start, TPosition end)
    : FProvider(std::move(provider)), FStart(std::min(start, end)), FEnd(std::max(start, end))
{
}

HRESULT TMemoTextRange::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == Uia::IID_ITextRangeProvider || iid == IID_TMemoTextRange) {
        *object = static_cast<Uia::ITextRangeProvider*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TMemoTextRange::AddRef()
{
    return ++FReferences;
}

ULONG TMemoTextRange::Release()
{
    const ULONG left = --FReferences;
    if (left == 0)
        delete this;
    return left;
}

TMemo* TMemoTextRange::Reach()
{
    TMemo* memo = FProvider->Memo();
    if (!memo)
        return nullptr;
    FStart = InText(*memo, FStart);
    FEnd = std::max(FStart, InText(*memo, FEnd));
    return memo;
}

TMemoTextRange* TMemoTextRange::Ours(Uia::ITextRangeProvider* range)
{
    void* ours = nullptr;
    if (!range || FAILED(range->QueryInterface(IID_TMemoTextRange, &ours)))
        return nullptr;
    // The caller's reference keeps the range alive.
    auto* typed = static_cast<TMemoTextRange*>(static_cast<Uia::ITextRangeProvider*>(ours));
    typed->Release();
    return typed;
}

HRESULT TMemoTextRange::Clone(Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!Reach())
        return Uia::ElementNotAvailable;
    return NewMemoTextRange(FProvider, FStart, FEnd, result);
}

HRESULT TMemoTextRange::Compare(Uia::ITextRangeProvider* range, BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = FALSE;
    if (!Reach())
        return Uia::ElementNotAvailable;
    TMemoTextRange* other = Ours(range);
    if (other && other->FProvider.Get() == FProvider.Get() && other->Reach())
        *result = other->FStart == FStart && other->FEnd == FEnd;
    return S_OK;
}

HRESULT TMemoTextRange::CompareEndpoints(Uia::TextPatternRangeEndpoint endpoint, Uia::ITextRangeProvider* targetRange,
                                         Uia::TextPatternRangeEndpoint targetEndpoint, int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    TMemoTextRange* target = Ours(targetRange);
    if (!target || target->FProvider.Get() != FProvider.Get() || !target->Reach())
        return E_INVALIDARG;
    const TPosition mine = EndpointOf(FStart, FEnd, endpoint);
    const TPosition theirs = EndpointOf(target->FStart, target->FEnd, targetEndpoint);
    *result = static_cast<int>(std::clamp<long long>(Distance(*memo, theirs, mine), INT_MIN, INT_MAX));
    return S_OK;
}

HRESULT TMemoTextRange::ExpandToEnclosingUnit(Uia::TextUnit unit)
{
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    FStart = UnitStart(*memo, FStart, Supported(unit));
    FEnd = UnitEnd(*memo, FStart, Supported(unit));
    return S_OK;
}

HRESULT TMemoTextRange::FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!Reach())
        return Uia::ElementNotAvailable;
    // All of the text is read-only, and has no other attribute that varies.
    if (attribute == Uia::IsReadOnlyAttributeId && value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE)
        return NewMemoTextRange(FProvider, FStart, FEnd, result);
    return S_OK;
}

HRESULT TMemoTextRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    const size_t length = text ? SysStringLen(text) : 0;
    if (length == 0)
        return E_INVALIDARG;
    const std::wstring within = MemoText(*memo, FStart, FEnd, static_cast<size_t>(-1));
    if (within.size() < length)
        return S_OK;
    const auto matchesAt = [&](size_t at) {
        return CompareStringOrdinal(within.data() + at, static_cast<int>(length), text, static_cast<int>(length),
                                    ignoreCase) == CSTR_EQUAL;
    };
    const size_t last = within.size() - length;
    for (size_t i = 0; i <= last; ++i) {
        const size_t at = backward ? last - i : i;
        if (matchesAt(at)) {
            const TPosition start = Advance(*memo, FStart, at);
            return NewMemoTextRange(FProvider, start, Advance(*memo, FStart, at + length), result);
        }
    }
    return S_OK;
}

HRESULT TMemoTextRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    VariantInit(result);
    if (!Reach())
        return Uia::ElementNotAvailable;
    if (attribute == Uia::IsReadOnlyAttributeId) {
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
    } else if (const auto& core = Uia::Core(); core.GetReservedNotSupportedValue) {
        if (SUCCEEDED(core.GetReservedNotSupportedValue(&result->punkVal)))
            result->vt = VT_UNKNOWN;
    }
    return S_OK;
}

HRESULT TMemoTextRange::GetBoundingRectangles(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    RECT client{};
    GetClientRect(memo->Handle(), &client);
    const int top = memo->TopLine();
    const int rows = (client.bottom + memo->LineHeight() - 1) / memo->LineHeight();
    const size_t first = std::max(FStart.Line, static_cast<size_t>(top));
    const size_t last = std::min(FEnd.Line, static_cast<size_t>(top + std::max(rows, 1) - 1));
    std::vector<double> rectangles;
    for (size_t line = first; line <= last; ++line) {
        // A range that ends at the start of a line holds only the break before it.
        if (line == FEnd.Line && FEnd.Column == 0 && line > FStart.Line)
            break;
        const size_t from = line == FStart.Line ? FStart.Column : 0;
        const size_t to = line == FEnd.Line ? FEnd.Column : memo->Line(line).size();
        POINT left = memo->PointOf({line, from});
        POINT right = memo->PointOf({line, to});
        left.x = std::clamp(left.x, client.left, client.right);
        right.x = std::clamp(right.x, client.left, client.right);
        ClientToScreen(memo->Handle(), &left);
        ClientToScreen(memo->Handle(), &right);
        rectangles.insert(rectangles.end(), {static_cast<double>(left.x), static_cast<double>(left.y),
                                             static_cast<double>(right.x - left.x),
                                             static_cast<double>(memo->LineHeight())});
    }
    return SafeArrayOfDoubles(rectangles, result);
}

HRESULT TMemoTextRange::GetEnclosingElement(IRawElementProviderSimple** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!Reach())
        return Uia::ElementNotAvailable;
    FProvider->AddRef();
    *result = FProvider.Get();
    return S_OK;
}

HRESULT TMemoTextRange::GetText(int maxLength, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    if (maxLength < -1)
        return E_INVALIDARG;
    const std::wstring text =
        MemoText(*memo, FStart, FEnd, maxLength < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(maxLength));
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT TMemoTextRange::Move(Uia::TextUnit unit, int count, int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    const TUnit supported = Supported(unit);
    if (count == 0)
        return S_OK;
    if (FStart == FEnd) {
        *result = MoveBy(*memo, FStart, supported, count);
        FEnd = FStart;
        return S_OK;
    }
    // A range of text moves as a whole unit: from the start of the unit it begins in, and never onto
    // the end of the text, where no unit begins.
    TPosition start = UnitStart(*memo, FStart, supported);
    int moved = 0;
    for (TPosition next = start; moved < count && StepForward(*memo, next, supported) &&
                                 next != DocumentEnd(*memo);
         ++moved)
        start = next;
    while (moved > count && StepBack(*memo, start, supported))
        --moved;
    FStart = start;
    FEnd = UnitEnd(*memo, start, supported);
    *result = moved;
    return S_OK;
}

HRESULT TMemoTextRange::MoveEndpointByUnit(Uia::TextPatternRangeEndpoint endpoint, Uia::TextUnit unit, int count,
                                           int* result)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    *result = MoveBy(*memo, EndpointOf(FStart, FEnd, endpoint), Supported(unit), count);
    // An endpoint moved past the other takes it along.
    if (FEnd < FStart)
        (endpoint == Uia::TextPatternRangeEndpoint_Start ? FEnd : FStart) =
            EndpointOf(FStart, FEnd, endpoint);
    return S_OK;
}

HRESULT TMemoTextRange::MoveEndpointByRange(Uia::TextPatternRangeEndpoint endpoint,
                                            Uia::ITextRangeProvider* targetRange,
                                            Uia::TextPatternRangeEndpoint targetEndpoint)
{
    if (!Reach())
        return Uia::ElementNotAvailable;
    TMemoTextRange* target = Ours(targetRange);
    if (!target || target->FProvider.Get() != FProvider.Get() || !target->Reach())
        return E_INVALIDARG;
    const TPosition to = EndpointOf(target->FStart, target->FEnd, targetEndpoint);
    EndpointOf(FStart, FEnd, endpoint) = to;
    if (FEnd < FStart)
        FStart = FEnd = to;
    return S_OK;
}

HRESULT TMemoTextRange::Select()
{
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    memo->Select(FStart, FEnd);
    return S_OK;
}

HRESULT TMemoTextRange::AddToSelection()
{
    // The memo has one selection, which Select sets.
    return Reach() ? Uia::InvalidOperation : Uia::ElementNotAvailable;
}

HRESULT TMemoTextRange::RemoveFromSelection()
{
    return Reach() ? Uia::InvalidOperation : Uia::ElementNotAvailable;
}

HRESULT TMemoTextRange::ScrollIntoView(BOOL alignToTop)
{
    TMemo* memo = Reach();
    if (!memo)
        return Uia::ElementNotAvailable;
    memo->ShowLine(alignToTop ? FStart.Line : FEnd.Line, alignToTop != FALSE);
    return S_OK;
}

HRESULT TMemoTextRange::GetChildren(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!Reach())
        return Uia::ElementNotAvailable;
    *result = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
    return *result ? S_OK : E_OUTOFMEMORY;
}
