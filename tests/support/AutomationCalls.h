/*
 * Builds a table of named calls on a text provider, an element and a text range, so that a test
 * can run each call in the same way and judge it by its HRESULT. An entry is handed all three
 * interfaces and uses the one its method belongs to; the value entries first ask the element for
 * IValueProvider. What a call gives back stays in the entry's locals, so only the HRESULT reaches
 * the caller. Some entries change the range, the selection or the text they work on, so the order
 * of running them matters.
 */
#pragma once

#include "TextRangeQueries.h"
#include "u_InterfacePtr.h"
#include "vcl_UiAutomation.h"

#include <functional>
#include <vector>

// A method of the log's provider or of a range, called as a client would.
struct TCall {
    // The interface method that the entry calls, by which a test can tell which entry it is
    // running.
    const char* Name;
    // Gives back the method's own HRESULT unchanged. The references are borrowed for the length of
    // the call, so the caller keeps the three objects alive.
    std::function<HRESULT(Uia::ITextProvider&, IRawElementProviderSimple&, Uia::ITextRangeProvider&)> Call;
};

// Only RangeFromPoint uses the point, which UI Automation takes in screen coordinates. It is
// captured by value, so the table may outlive the argument.
inline std::vector<TCall> EveryCall(Uia::UiaPoint point)
{
    using TText = Uia::ITextProvider;
    using TElement = IRawElementProviderSimple;
    using TRange = Uia::ITextRangeProvider;
    // ExpandToEnclosingUnit, Move and MoveEndpointByUnit alter the range they are given. Run on
    // one range in turn, later entries start from where the earlier ones left it; a test that
    // needs a fixed start passes a fresh range.
    return {
        {"Clone", [](TText&, TElement&, TRange& r) { TInterfacePtr<TRange> out; return r.Clone(out.Put()); }},
        {"Compare", [](TText&, TElement&, TRange& r) { BOOL out = FALSE; return r.Compare(&r, &out); }},
        {"CompareEndpoints",
         [](TText&, TElement&, TRange& r) {
             int out = 0;
             // Sets the range's start against its own end, so a provider answers below zero for a
             // range with text and zero for an empty one.
             return r.CompareEndpoints(Uia::TextPatternRangeEndpoint_Start, &r, Uia::TextPatternRangeEndpoint_End, &out);
         }},
        {"ExpandToEnclosingUnit", [](TText&, TElement&, TRange& r) { return r.ExpandToEnclosingUnit(Uia::TextUnit_Line); }},
        {"FindAttribute",
         [](TText&, TElement&, TRange& r) {
             VARIANT value;
             // FindAttribute takes the VARIANT by value, so it needs a valid type first:
             // VariantInit makes it VT_EMPTY.
             VariantInit(&value);
             TInterfacePtr<TRange> out;
             return r.FindAttribute(Uia::IsReadOnlyAttributeId, value, FALSE, out.Put());
         }},
        {"FindText",
         [](TText&, TElement&, TRange& r) {
             // FindText takes a BSTR, which carries its length in front of the characters, so a
             // plain literal wouldn't do.
             TBstr text;
             *text.Put() = SysAllocString(L"b");
             TInterfacePtr<TRange> out;
             // The two FALSE arguments ask for a forward search that heeds case.
             return r.FindText(*text.Put(), FALSE, FALSE, out.Put());
         }},
        {"GetAttributeValue",
         [](TText&, TElement&, TRange& r) {
             VARIANT out;
             const HRESULT result = r.GetAttributeValue(Uia::IsReadOnlyAttributeId, &out);
             VariantClear(&out);
             return result;
         }},
        {"GetBoundingRectangles",
         [](TText&, TElement&, TRange& r) {
             // Starts as null, so that a call that fails without writing to it leaves no stray
             // pointer for the next step.
             SAFEARRAY* out = nullptr;
             const HRESULT result = r.GetBoundingRectangles(&out);
             // The array is handed on whether or not the call succeeded, and the rectangles read
             // from it are dropped.
             RectanglesOf(out);
             return result;
         }},
        {"GetEnclosingElement", [](TText&, TElement&, TRange& r) { TInterfacePtr<TElement> out; return r.GetEnclosingElement(out.Put()); }},
        {"GetText", [](TText&, TElement&, TRange& r) { TBstr out; return r.GetText(-1, out.Put()); }},
        {"Move", [](TText&, TElement&, TRange& r) { int out = 0; return r.Move(Uia::TextUnit_Word, 1, &out); }},
        {"MoveEndpointByUnit",
         [](TText&, TElement&, TRange& r) {
             int out = 0;
             // Asks for one character more at the end; out receives how many units it really
             // moved, which can be 0 at the end of the document.
             return r.MoveEndpointByUnit(Uia::TextPatternRangeEndpoint_End, Uia::TextUnit_Character, 1, &out);
         }},
        {"MoveEndpointByRange",
         [](TText&, TElement&, TRange& r) {
             // The range is its own target here: its end is moved to where it already stands, so
             // its extent should stay as it was.
             return r.MoveEndpointByRange(Uia::TextPatternRangeEndpoint_End, &r, Uia::TextPatternRangeEndpoint_End);
         }},
        {"Select", [](TText&, TElement&, TRange& r) { return r.Select(); }},
        {"AddToSelection", [](TText&, TElement&, TRange& r) { return r.AddToSelection(); }},
        {"RemoveFromSelection", [](TText&, TElement&, TRange& r) { return r.RemoveFromSelection(); }},
        {"ScrollIntoView", [](TText&, TElement&, TRange& r) { return r.ScrollIntoView(TRUE); }},
        {"GetChildren",
         [](TText&, TElement&, TRange& r) {
             SAFEARRAY* out = nullptr;
             const HRESULT result = r.GetChildren(&out);
             RangesOf(out);
             return result;
         }},
        {"GetSelection",
         [](TText& t, TElement&, TRange&) {
             SAFEARRAY* out = nullptr;
             const HRESULT result = t.GetSelection(&out);
             RangesOf(out);
             return result;
         }},
        {"GetVisibleRanges",
         [](TText& t, TElement&, TRange&) {
             SAFEARRAY* out = nullptr;
             const HRESULT result = t.GetVisibleRanges(&out);
             RangesOf(out);
             return result;
         }},
        {"RangeFromPoint",
         [point](TText& t, TElement&, TRange&) {
             TInterfacePtr<TRange> out;
             return t.RangeFromPoint(point, out.Put());
         }},
        {"get_DocumentRange", [](TText& t, TElement&, TRange&) { TInterfacePtr<TRange> out; return t.get_DocumentRange(out.Put()); }},
        {"get_SupportedTextSelection",
         [](TText& t, TElement&, TRange&) {
             Uia::SupportedTextSelection out{};
             return t.get_SupportedTextSelection(&out);
         }},
        {"GetPatternProvider",
         [](TText&, TElement& e, TRange&) {
             // The pattern comes back as a bare IUnknown. The entry doesn't query it further, as
             // only the HRESULT counts.
             TInterfacePtr<IUnknown> out;
             return e.GetPatternProvider(Uia::TextPatternId, out.Put());
         }},
        {"GetPropertyValue",
         [](TText&, TElement& e, TRange&) {
             VARIANT out;
             const HRESULT result = e.GetPropertyValue(Uia::NamePropertyId, &out);
             VariantClear(&out);
             return result;
         }},
        {"get_Value",
         [](TText&, TElement& e, TRange&) {
             TInterfacePtr<Uia::IValueProvider> value;
             // The element must implement IValueProvider for this entry and the two after it, as
             // the pointer is used straight away.
             e.QueryInterface(Uia::IID_IValueProvider, reinterpret_cast<void**>(value.Put()));
             TBstr out;
             return value->get_Value(out.Put());
         }},
        {"SetValue",
         [](TText&, TElement& e, TRange&) {
             TInterfacePtr<Uia::IValueProvider> value;
             e.QueryInterface(Uia::IID_IValueProvider, reinterpret_cast<void**>(value.Put()));
             // SetValue takes a plain wide string, not a BSTR, so a literal will do. Where the
             // provider accepts it, the text is different for the entries run afterwards.
             return value->SetValue(L"typed");
         }},
        {"get_IsReadOnly",
         [](TText&, TElement& e, TRange&) {
             TInterfacePtr<Uia::IValueProvider> value;
             e.QueryInterface(Uia::IID_IValueProvider, reinterpret_cast<void**>(value.Put()));
             BOOL out = FALSE;
             return value->get_IsReadOnly(&out);
         }},
    };
}

