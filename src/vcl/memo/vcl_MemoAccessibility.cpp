#include "vcl_MemoAccessibility.h"

#include "vcl_MemoAutomationProvider.h"

#include <utility>

TMemoAccessibility::TMemoAccessibility(IMemoView& view, std::wstring automationId, TCoreSource core)
    : FView(view), FCore(core), FAutomationId(std::move(automationId))
{
}

TMemoAccessibility::~TMemoAccessibility()
{
    Disconnect();
}

void TMemoAccessibility::SetName(std::wstring name)
{
    FName = std::move(name);
    if (FProvider)
        FProvider->SetName(FName);
}

LRESULT TMemoAccessibility::ObjectFor(WPARAM wParam, LPARAM lParam)
{
    // Unfiltered, as the platform asks: UI Automation then serves the MSAA clients of the log too, and
    // leaves the objects that are not its own (the scroll bars) to the system.
    const Uia::TCore& core = FCore();
    if (!core.ReturnRawElementProvider)
        return DefWindowProcW(FView.Window(), WM_GETOBJECT, wParam, lParam);
    return core.ReturnRawElementProvider(FView.Window(), wParam, lParam, Provider().Get());
}

TInterfacePtr<IRawElementProviderSimple> TMemoAccessibility::Provider()
{
    if (!FProvider) {
        FLink = std::make_shared<TMemoViewLink>(TMemoViewLink{&FView, FView.Window(), GetCurrentThreadId()});
        FAnchor = FView.Anchor();
        FCaret = FView.Caret();
        FProvider = TInterfacePtr<TMemoAutomationProvider>::Adopt(new TMemoAutomationProvider(FLink, FName, FAutomationId));
    }
    TInterfacePtr<TMemoAutomationProvider> provider = FProvider;
    return provider;
}

void TMemoAccessibility::Disconnect() noexcept
{
    if (!FProvider)
        return;
    const Uia::TCore& core = FCore();
    if (core.DisconnectProvider)
        core.DisconnectProvider(FProvider.Get());
    if (core.ReturnRawElementProvider && IsWindow(FView.Window()))
        core.ReturnRawElementProvider(FView.Window(), 0, 0, nullptr);
    FLink->View = nullptr;
    FProvider.Reset();
}

void TMemoAccessibility::RaiseTextChanged() noexcept
{
    if (std::exchange(FTextChanged, false))
        Raise(Uia::TextChangedEventId);
}

void TMemoAccessibility::Raise(EVENTID event) const noexcept
{
    if (!FProvider)
        return;
    const Uia::TCore& core = FCore();
    if (core.ClientsAreListening && core.RaiseAutomationEvent && core.ClientsAreListening())
        core.RaiseAutomationEvent(FProvider.Get(), event);
}

void TMemoAccessibility::ReportSelection() noexcept
{
    const TTextPosition anchor = FView.Anchor();
    const TTextPosition caret = FView.Caret();
    if (anchor == FAnchor && caret == FCaret)
        return;
    FAnchor = anchor;
    FCaret = caret;
    Raise(Uia::TextSelectionChangedEventId);
}
