#pragma once

#include "u_InterfacePtr.h"
#include "vcl_MemoView.h"
#include "u_TextPosition.h"
#include "vcl_UiAutomation.h"

#include <string>

class TMemoAutomationProvider;

// The view's side of UI Automation. Until a client asks for the provider there is none, and what
// the view reports costs a pointer test; after that, events go out only while clients listen.
class TMemoAccessibility {
public:
    // Where the functions of UI Automation's core come from: called only once a client has asked
    // for the provider, so that the DLL is loaded only then.
    using TCoreSource = const Uia::TCore& (*)() noexcept;

    // The automation id is the name of the view's control.
    TMemoAccessibility(IMemoView& view, std::wstring automationId, TCoreSource core = Uia::Core);
    TMemoAccessibility(const TMemoAccessibility&) = delete;
    TMemoAccessibility& operator=(const TMemoAccessibility&) = delete;
    ~TMemoAccessibility();

    void SetName(std::wstring name);
    void SetCore(TCoreSource core) noexcept { FCore = core; }
    // The answer to WM_GETOBJECT.
    LRESULT ObjectFor(WPARAM wParam, LPARAM lParam);
    // The provider that WM_GETOBJECT hands out, made on the first call.
    TInterfacePtr<IRawElementProviderSimple> Provider();
    // The view's window is going: clients keep their references, but to an element that is gone.
    void Disconnect() noexcept;

    // The text changed; the event goes out when the view next catches up, once however many
    // changes came since.
    void TextChanged() noexcept { FTextChanged = true; }
    void RaiseTextChanged() noexcept;
    // Raises the selection event once for a selection or caret that is not where it was when last
    // reported, whatever moved it, and never for one that is.
    void ReportSelection() noexcept;

    // Reports the selection as a message leaves it.
    class TSelectionWatch {
    public:
        explicit TSelectionWatch(TMemoAccessibility& owner) noexcept : FOwner(owner) {}
        TSelectionWatch(const TSelectionWatch&) = delete;
        TSelectionWatch& operator=(const TSelectionWatch&) = delete;
        ~TSelectionWatch() { FOwner.ReportSelection(); }

    private:
        TMemoAccessibility& FOwner;
    };

private:
    void Raise(EVENTID event) const noexcept;

    IMemoView& FView;
    TCoreSource FCore;
    std::wstring FName;
    std::wstring FAutomationId;
    TMemoViewLinkPtr FLink;
    TInterfacePtr<TMemoAutomationProvider> FProvider;
    bool FTextChanged = false;
    // The selection as last reported.
    TTextPosition FAnchor;
    TTextPosition FCaret;
};
