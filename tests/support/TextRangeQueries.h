#pragma once

#include "u_InterfacePtr.h"
#include "vcl_UiAutomation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A string handed out by a COM call, freed when the holder goes.
class TBstr {
public:
    TBstr() = default;
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    ~TBstr() { SysFreeString(FValue); }
    BSTR* Put() { return &FValue; }
    std::wstring Text() const { return FValue ? std::wstring(FValue, SysStringLen(FValue)) : std::wstring(); }

private:
    BSTR FValue = nullptr;
};

inline std::wstring TextOf(Uia::ITextRangeProvider& range, int maxLength = -1)
{
    TBstr text;
    EXPECT_EQ(range.GetText(maxLength, text.Put()), S_OK);
    return text.Text();
}

template <class T>
TInterfacePtr<T> PatternOf(IRawElementProviderSimple& provider, PATTERNID pattern, const IID& iid)
{
    TInterfacePtr<IUnknown> unknown;
    EXPECT_EQ(provider.GetPatternProvider(pattern, unknown.Put()), S_OK);
    TInterfacePtr<T> typed;
    if (unknown)
        unknown->QueryInterface(iid, reinterpret_cast<void**>(typed.Put()));
    return typed;
}

// The ranges in a SAFEARRAY that a call handed out; the array goes with the call.
inline std::vector<TInterfacePtr<Uia::ITextRangeProvider>> RangesOf(SAFEARRAY* array)
{
    std::vector<TInterfacePtr<Uia::ITextRangeProvider>> ranges;
    if (!array)
        return ranges;
    LONG low = 0;
    LONG high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        IUnknown* unknown = nullptr;
        SafeArrayGetElement(array, &i, &unknown);
        TInterfacePtr<Uia::ITextRangeProvider> range;
        unknown->QueryInterface(Uia::IID_ITextRangeProvider, reinterpret_cast<void**>(range.Put()));
        unknown->Release();
        ranges.push_back(std::move(range));
    }
    SafeArrayDestroy(array);
    return ranges;
}

inline TInterfacePtr<Uia::ITextRangeProvider> DocumentRangeOf(Uia::ITextProvider& text)
{
    TInterfacePtr<Uia::ITextRangeProvider> range;
    EXPECT_EQ(text.get_DocumentRange(range.Put()), S_OK);
    return range;
}

// The one range of the selection (an empty pointer when there is not exactly one).
inline TInterfacePtr<Uia::ITextRangeProvider> SelectionOf(Uia::ITextProvider& text)
{
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(text.GetSelection(&array), S_OK);
    auto ranges = RangesOf(array);
    EXPECT_EQ(ranges.size(), 1u);
    return ranges.size() == 1 ? ranges[0] : TInterfacePtr<Uia::ITextRangeProvider>();
}

// The rectangles in a SAFEARRAY of doubles (left, top, width, height, one after another); the array
// goes with the call.
inline std::vector<double> RectanglesOf(SAFEARRAY* array)
{
    std::vector<double> values;
    if (!array)
        return values;
    double* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    values.assign(data, data + array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    return values;
}

// A range collapsed at that many characters of text from the start of the document (a line break is
// two there, and one step of a move).
inline TInterfacePtr<Uia::ITextRangeProvider> PointIn(Uia::ITextProvider& text, int characters)
{
    TInterfacePtr<Uia::ITextRangeProvider> document;
    EXPECT_EQ(text.get_DocumentRange(document.Put()), S_OK);
    TInterfacePtr<Uia::ITextRangeProvider> range;
    EXPECT_EQ(document->Clone(range.Put()), S_OK);
    range->MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, range.Get(), Uia::TextPatternRangeEndpoint_Start);
    int offset = 0;
    for (int moved = 1; offset < characters && moved == 1;) {
        range->Move(Uia::TextUnit_Character, 1, &moved);
        range->CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, document.Get(), Uia::TextPatternRangeEndpoint_Start,
                                &offset);
    }
    EXPECT_EQ(offset, characters);
    return range;
}
