#pragma once

#include "u_ComObject.h"
#include "u_InterfacePtr.h"
#include "vcl_MemoView.h"
#include "vcl_UiAutomation.h"

#include <string>
#include <utility>
#include <functional>
#include <vector>

// Asked of a range to tell ours from another provider's.
inline constexpr IID IID_TMemoTextRange{0x8fb60877, 0xb074, 0x421e, {0x84, 0xb1, 0x01, 0x29, 0x83, 0x1e, 0x13, 0xc9}};

// The document that ranges span: the view they reach through the link, and the element that
// encloses them.
struct TMemoDocument {
    TMemoViewLinkPtr Link;
    TInterfacePtr<IRawElementProviderSimple> Element;
};

// A span of the log's text for UI Automation, from one position to another (Start <= End), read and
// moved by the text model's rules: a line break is CR LF, two characters in offsets and text and one
// unit in moves, and a surrogate pair is one character. Every call runs on the view's thread. Character,
// word, line and document are the units; paragraph moves as line (the log does not wrap), format and
// page as document (the text has one format, and no pages). Positions are taken back into the text on
// every call, since the log may have been cleared since.
class TMemoTextRange final
    : public TComObject<TComInterface<Uia::ITextRangeProvider, Uia::IID_ITextRangeProvider, IID_TMemoTextRange>> {
public:
    TMemoTextRange(TMemoDocument document, TTextPosition start, TTextPosition end);

    HRESULT STDMETHODCALLTYPE Clone(Uia::ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE Compare(Uia::ITextRangeProvider* range, BOOL* result) override;
    HRESULT STDMETHODCALLTYPE CompareEndpoints(Uia::TextPatternRangeEndpoint endpoint,
                                               Uia::ITextRangeProvider* targetRange,
                                               Uia::TextPatternRangeEndpoint targetEndpoint, int* result) override;
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(Uia::TextUnit unit) override;
    HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                            Uia::ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                       Uia::ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) override;
    HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) override;
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE Move(Uia::TextUnit unit, int count, int* result) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(Uia::TextPatternRangeEndpoint endpoint, Uia::TextUnit unit,
                                                 int count, int* result) override;
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(Uia::TextPatternRangeEndpoint endpoint,
                                                  Uia::ITextRangeProvider* targetRange,
                                                  Uia::TextPatternRangeEndpoint targetEndpoint) override;
    HRESULT STDMETHODCALLTYPE Select() override;
    HRESULT STDMETHODCALLTYPE AddToSelection() override;
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override;
    HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override;
    HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) override;

private:
    ~TMemoTextRange() override = default;
    // Runs a method's body as WithView does, with both ends taken back into the view's text.
    template <class TBody>
    HRESULT WithRange(TBody&& body);
    // The range of ours, of the same document, that a client passed, with its ends in the text.
    TMemoTextRange* Same(Uia::ITextRangeProvider* range) const;

    TMemoDocument FDocument;
    TTextPosition FStart;
    TTextPosition FEnd;
};

// A body run on the view's thread with the text and a span of it.
using TSpanBody = std::function<HRESULT(const TLogText& text, TTextPosition from, TTextPosition to)>;
// The text of a span, at most maxLength characters, in a new BSTR: copied once, straight into it, in
// pieces between which the view's thread answers its other messages. withSpan runs a body on that
// thread with the text and the span as they are then; a change of the text that the copy cannot
// stand makes it start again.
HRESULT NewTextString(const std::function<HRESULT(const TSpanBody&)>& withSpan, size_t maxLength, BSTR* result);
// A new range of the document, handed out through an out-parameter.
HRESULT NewMemoTextRange(const TMemoDocument& document, TTextPosition start, TTextPosition end,
                         Uia::ITextRangeProvider** result);
// New ranges, one for each span, in a SAFEARRAY of VT_UNKNOWN.
HRESULT NewMemoTextRanges(const TMemoDocument& document,
                          const std::vector<std::pair<TTextPosition, TTextPosition>>& spans, SAFEARRAY** result);
