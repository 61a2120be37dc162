#pragma once

#include "u_InterfacePtr.h"
#include "vcl_Memo.h"
#include "vcl_MemoAccessibility.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

// A span of the memo's text for UI Automation, from one position to another (Start <= End). A line
// break counts as one character and reads as CR LF. Character, word, line and document are the
// units; paragraph moves as line (the memo does not wrap), format and page as document (the text
// has one format, and no pages). Positions are taken back into the text on every call, since the
// memo may have been cleared since.
class TMemoTextRange final : public Uia::ITextRangeProvider {
public:
    TMemoTextRange(TInterfacePtr<TMemoAutomationProvider> provider, TMemo::TPosition start, TMemo::TPosition end);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextRangeProvider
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
    ~TMemoTextRange() = default;
    // The memo with both ends taken back into its text, or nullptr once the memo is gone.
    TMemo* Reach();
    static TMemoTextRange* Ours(Uia::ITextRangeProvider* range);

    std::atomic<ULONG> FReferences{1};
    TInterfacePtr<TMemoAutomationProvider> FProvider;
    TMemo::TPosition FStart;
    TMemo::TPosition FEnd;
};

// A new range of the memo's text, handed out through an out-parameter.
HRESULT NewMemoTextRange(const TInterfacePtr<TMemoAutomationProvider>& provider, TMemo::TPosition start,
                         TMemo::TPosition end, Uia::ITextRangeProvider** result);
// New ranges, one for each span, in a SAFEARRAY of VT_UNKNOWN.
HRESULT NewMemoTextRanges(const TInterfacePtr<TMemoAutomationProvider>& provider,
                          const std::vector<std::pair<TMemo::TPosition, TMemo::TPosition>>& spans, SAFEARRAY** result);
// The text from one position to another, line breaks as CR LF, at most maxLength characters.
std::wstring MemoText(const TMemo& memo, TMemo::TPosition from, TMemo::TPosition to, size_t maxLength);
