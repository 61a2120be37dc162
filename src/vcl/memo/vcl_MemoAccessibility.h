#pragma once

#include "u_InterfacePtr.h"
#include "vcl_TextPosition.h"
#include "vcl_UiAutomation.h"

#include <atomic>
#include <string>

class TMemo;

// The memo as UI Automation shows it: a read-only document named as the memo says, with the Text and
// Value patterns. It reads the memo through the memo's public accessors, and answers
// UIA_E_ELEMENTNOTAVAILABLE once the memo is gone.
class TMemoAutomationProvider final : public IRawElementProviderSimple,
                                      public Uia::ITextProvider,
                                      public Uia::IValueProvider {
public:
    TMemoAutomationProvider(TMemo& memo, std::wstring name);

    // The memo, or nullptr once it has let the provider go.
    TMemo* Memo() const noexcept { return FMemo; }
    void Disconnect() noexcept { FMemo = nullptr; }
    void SetName(std::wstring name) { FName = std::move(name); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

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
    ~TMemoAutomationProvider() = default;

    std::atomic<ULONG> FReferences{1};
    TMemo* FMemo;
    std::wstring FName;
};

// The memo's side of UI Automation. Until a client asks for the provider there is none, and what
// the memo reports costs a pointer test; after that, events go out only while clients listen.
class TMemoAccessibility {
public:
    explicit TMemoAccessibility(TMemo& memo) : FMemo(memo) {}
    TMemoAccessibility(const TMemoAccessibility&) = delete;
    TMemoAccessibility& operator=(const TMemoAccessibility&) = delete;
    ~TMemoAccessibility() { Disconnect(); }

    void SetName(std::wstring name);
    // The answer to WM_GETOBJECT.
    LRESULT ObjectFor(WPARAM wParam, LPARAM lParam);
    // The provider that WM_GETOBJECT hands out, made on the first call.
    TInterfacePtr<IRawElementProviderSimple> Provider();
    // The memo's window is going: clients keep their references, but to an element that is gone.
    void Disconnect() noexcept;

    void TextChanged() const noexcept { Raise(Uia::TextChangedEventId); }
    void SelectionChanged() const noexcept { Raise(Uia::TextSelectionChangedEventId); }

    // Raises the selection event if the selection is not where it was when the watch began.
    class TSelectionWatch {
    public:
        explicit TSelectionWatch(const TMemoAccessibility& owner) noexcept;
        TSelectionWatch(const TSelectionWatch&) = delete;
        TSelectionWatch& operator=(const TSelectionWatch&) = delete;
        ~TSelectionWatch();

    private:
        const TMemoAccessibility& FOwner;
        TTextPosition FAnchor;
        TTextPosition FCaret;
    };

private:
    void Raise(EVENTID event) const noexcept;

    TMemo& FMemo;
    std::wstring FName;
    TInterfacePtr<TMemoAutomationProvider> FProvider;
};
