#include "vcl_MemoAccessibility.h"

#include "vcl_Memo.h"
#include "vcl_MemoTextRange.h"

#include <cmath>

namespace {

VARIANT BoolVariant(bool value)
{
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_BOOL;
    variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return variant;
}

VARIANT IntVariant(LONG value)
{
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_I4;
    variant.lVal = value;
    return variant;
}

// An empty string is left as VT_EMPTY: UI Automation then asks the window's own provider.
VARIANT StringVariant(const std::wstring& value)
{
    VARIANT variant;
    VariantInit(&variant);
    if (!value.empty()) {
        variant.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
        if (variant.bstrVal)
            variant.vt = VT_BSTR;
    }
    return variant;
}

TMemo::TPosition DocumentEnd(const TMemo& memo)
{
    const auto last = static_cast<size_t>(memo.LineCount() - 1);
    return {last, memo.Line(last).size()};
}

} // namespace

// ---- TMemoAutomationProvider

TMemoAutomationProvider::TMemoAutomationProvider(TMemo& memo, std::wstring name) : FMemo(&memo), FName(std::move(name))
{
}

HRESULT TMemoAutomationProvider::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IRawElementProviderSimple)
        *object = static_cast<IRawElementProviderSimple*>(this);
    else if (iid == Uia::IID_ITextProvider)
        *object = static_cast<Uia::ITextProvider*>(this);
    else if (iid == Uia::IID_IValueProvider)
        *object = static_cast<Uia::IValueProvider*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TMemoAutomationProvider::AddRef()
{
    return ++FReferences;
}

ULONG TMemoAutomationProvider::Release()
{
    const ULONG left = --FReferences;
    if (left == 0)
        delete this;
    return left;
}

HRESULT TMemoAutomationProvider::get_ProviderOptions(ProviderOptions* result)
{
    if (!result)
        return E_POINTER;
    // Called on the memo's own thread only, since that thread is a single-threaded apartment.
    *result = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
}

HRESULT TMemoAutomationProvider::GetPatternProvider(PATTERNID pattern, IUnknown** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    if (pattern == Uia::TextPatternId)
        *result = static_cast<Uia::ITextProvider*>(this);
    else if (pattern == Uia::ValuePatternId)
        *result = static_cast<Uia::IValueProvider*>(this);
    if (*result)
        AddRef();
    return S_OK;
}

HRESULT TMemoAutomationProvider::GetPropertyValue(PROPERTYID property, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    VariantInit(result);
    if (!FMemo)
        return Uia::ElementNotAvailable;
    switch (property) {
    case Uia::ControlTypePropertyId:
        *result = IntVariant(Uia::DocumentControlTypeId);
        break;
    case Uia::NamePropertyId:
        *result = StringVariant(FName);
        break;
    case Uia::AutomationIdPropertyId:
        *result = StringVariant(FMemo->Name());
        break;
    case Uia::HasKeyboardFocusPropertyId:
        *result = BoolVariant(GetFocus() == FMemo->Handle());
        break;
    case Uia::IsKeyboardFocusablePropertyId:
    case Uia::IsControlElementPropertyId:
    case Uia::IsContentElementPropertyId:
    case Uia::ValueIsReadOnlyPropertyId:
        *result = BoolVariant(true);
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT TMemoAutomationProvider::get_HostRawElementProvider(IRawElementProviderSimple** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    const auto& core = Uia::Core();
    return core.HostProviderFromHwnd ? core.HostProviderFromHwnd(FMemo->Handle(), result) : S_OK;
}

HRESULT TMemoAutomationProvider::GetSelection(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    const TMemo::TPosition anchor = FMemo->Anchor();
    const TMemo::TPosition caret = FMemo->Caret();
    AddRef();
    return NewMemoTextRanges(TInterfacePtr<TMemoAutomationProvider>::Adopt(this),
                             {{std::min(anchor, caret), std::max(anchor, caret)}}, result);
}

HRESULT TMemoAutomationProvider::GetVisibleRanges(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    // From the first line in view to the end of the last one that shows, even in part.
    RECT client{};
    GetClientRect(FMemo->Handle(), &client);
    const int rows = (client.bottom + FMemo->LineHeight() - 1) / FMemo->LineHeight();
    const auto first = static_cast<size_t>(std::min(FMemo->TopLine(), FMemo->LineCount() - 1));
    const auto afterLast = first + static_cast<size_t>(std::max(rows, 1));
    const TMemo::TPosition end =
        afterLast < static_cast<size_t>(FMemo->LineCount()) ? TMemo::TPosition{afterLast, 0} : DocumentEnd(*FMemo);
    AddRef();
    return NewMemoTextRanges(TInterfacePtr<TMemoAutomationProvider>::Adopt(this), {{{first, 0}, end}}, result);
}

HRESULT TMemoAutomationProvider::RangeFromChild(IRawElementProviderSimple*, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // The log has no embedded objects, so nothing is its child.
    return FMemo ? E_INVALIDARG : Uia::ElementNotAvailable;
}

HRESULT TMemoAutomationProvider::RangeFromPoint(Uia::UiaPoint point, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    POINT client{static_cast<LONG>(std::lround(point.x)), static_cast<LONG>(std::lround(point.y))};
    ScreenToClient(FMemo->Handle(), &client);
    const TMemo::TPosition at = FMemo->PositionAt(client);
    AddRef();
    return NewMemoTextRange(TInterfacePtr<TMemoAutomationProvider>::Adopt(this), at, at, result);
}

HRESULT TMemoAutomationProvider::get_DocumentRange(Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    AddRef();
    return NewMemoTextRange(TInterfacePtr<TMemoAutomationProvider>::Adopt(this), {}, DocumentEnd(*FMemo), result);
}

HRESULT TMemoAutomationProvider::get_SupportedTextSelection(Uia::SupportedTextSelection* result)
{
    if (!result)
        return E_POINTER;
    *result = Uia::SupportedTextSelection_Single;
    return FMemo ? S_OK : Uia::ElementNotAvailable;
}

HRESULT TMemoAutomationProvider::SetValue(LPCWSTR)
{
    return FMemo ? Uia::InvalidOperation : Uia::ElementNotAvailable;
}

HRESULT TMemoAutomationProvider::get_Value(BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!FMemo)
        return Uia::ElementNotAvailable;
    const std::wstring text = MemoText(*FMemo, {}, DocumentEnd(*FMemo), static_cast<size_t>(-1));
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT TMemoAutomationProvider::get_IsReadOnly(BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = TRUE;
    return FMemo ? S_OK : Uia::ElementNotAvailable;
}

// ---- TMemoAccessibility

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
    const auto& core = Uia::Core();
    if (!core.ReturnRawElementProvider)
        return DefWindowProcW(FMemo.Handle(), WM_GETOBJECT, wParam, lParam);
    return core.ReturnRawElementProvider(FMemo.Handle(), wParam, lParam, Provider().Get());
}

TInterfacePtr<IRawElementProviderSimple> TMemoAccessibility::Provider()
{
    if (!FProvider)
        FProvider = TInterfacePtr<TMemoAutomationProvider>::Adopt(new TMemoAutomationProvider(FMemo, FName));
    TInterfacePtr<TMemoAutomationProvider> provider = FProvider;
    return provider;
}

void TMemoAccessibility::Disconnect() noexcept
{
    if (!FProvider)
        return;
    const auto& core = Uia::Core();
    if (core.DisconnectProvider)
        core.DisconnectProvider(FProvider.Get());
    if (core.ReturnRawElementProvider && IsWindow(FMemo.Handle()))
        core.ReturnRawElementProvider(FMemo.Handle(), 0, 0, nullptr);
    FProvider->Disconnect();
    FProvider.Reset();
}

void TMemoAccessibility::Raise(EVENTID event) const noexcept
{
    if (!FProvider)
        return;
    const auto& core = Uia::Core();
    if (core.ClientsAreListening && core.RaiseAutomationEvent && core.ClientsAreListening())
        core.RaiseAutomationEvent(FProvider.Get(), event);
}

TMemoAccessibility::TSelectionWatch::TSelectionWatch(const TMemoAccessibility& owner) noexcept
    : FOwner(owner), FAnchor(owner.FMemo.Anchor()), FCaret(owner.FMemo.Caret())
{
}

TMemoAccessibility::TSelectionWatch::~TSelectionWatch()
{
    if (FOwner.FProvider && (FOwner.FMemo.Anchor() != FAnchor || FOwner.FMemo.Caret() != FCaret))
        FOwner.SelectionChanged();
}
