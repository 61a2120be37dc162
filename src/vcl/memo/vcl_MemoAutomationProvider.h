#pragma once

#include "u_ComObject.h"
#include "vcl_MemoTextRange.h"
#include "vcl_MemoView.h"
#include "vcl_UiAutomation.h"

#include <string>

// The log as UI Automation shows it: a read-only document, with the Text and Value patterns. It
// reaches the view only through the link, and answers UIA_E_ELEMENTNOTAVAILABLE once the view has
// let it go.
class TMemoAutomationProvider final
    : public TComObject<TComInterface<IRawElementProviderSimple, IID_IRawElementProviderSimple>,
                        TComInterface<Uia::ITextProvider, Uia::IID_ITextProvider>,
                        TComInterface<Uia::IValueProvider, Uia::IID_IValueProvider>> {
public:
    TMemoAutomationProvider(TMemoViewLinkPtr link, std::wstring name, std::wstring automationId);

    void SetName(std::wstring name) { FName = std::move(name); }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* result) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** result) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** result) override;

    // ITextProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) override;
    HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) override;
    HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                             Uia::ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE RangeFromPoint(Uia::UiaPoint point, Uia::ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE get_DocumentRange(Uia::ITextRangeProvider** result) override;
    HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(Uia::SupportedTextSelection* result) override;

    // IValueProvider
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* result) override;
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* result) override;

private:
    ~TMemoAutomationProvider() override = default;
    // What the provider's ranges span.
    TMemoDocument Document();

    TMemoViewLinkPtr FLink;
    std::wstring FName;
    std::wstring FAutomationId;
};
