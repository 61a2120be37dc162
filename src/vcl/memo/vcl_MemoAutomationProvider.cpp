#include "vcl_MemoAutomationProvider.h"

#include "vcl_MemoViewCall.h"

#include <cmath>
#include <new>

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
        if (!variant.bstrVal)
            throw std::bad_alloc();
        variant.vt = VT_BSTR;
    }
    return variant;
}

} // namespace

TMemoAutomationProvider::TMemoAutomationProvider(TMemoViewLinkPtr link, std::wstring name, std::wstring automationId)
    : FLink(std::move(link)), FName(std::move(name)), FAutomationId(std::move(automationId))
{
}

TMemoDocument TMemoAutomationProvider::Document()
{
    AddRef();
    return {FLink, TInterfacePtr<IRawElementProviderSimple>::Adopt(this)};
}

HRESULT TMemoAutomationProvider::get_ProviderOptions(ProviderOptions* result)
{
    if (!result)
        return E_POINTER;
    // UI Automation brings calls to the view's thread; a client that calls directly from another
    // thread has them carried there.
    *result = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
}

HRESULT TMemoAutomationProvider::GetPatternProvider(PATTERNID pattern, IUnknown** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithView(*FLink, [&](IMemoView&) {
        if (pattern == Uia::TextPatternId)
            *result = static_cast<Uia::ITextProvider*>(this);
        else if (pattern == Uia::ValuePatternId)
            *result = static_cast<Uia::IValueProvider*>(this);
        if (*result)
            AddRef();
        return S_OK;
    });
}

HRESULT TMemoAutomationProvider::GetPropertyValue(PROPERTYID property, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    VariantInit(result);
    return WithView(*FLink, [&](IMemoView& view) {
        switch (property) {
        case Uia::ControlTypePropertyId:
            *result = IntVariant(Uia::DocumentControlTypeId);
            break;
        case Uia::NamePropertyId:
            *result = StringVariant(FName);
            break;
        case Uia::AutomationIdPropertyId:
            *result = StringVariant(FAutomationId);
            break;
        case Uia::HasKeyboardFocusPropertyId:
            *result = BoolVariant(view.Window() && GetFocus() == view.Window());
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
    });
}

HRESULT TMemoAutomationProvider::get_HostRawElementProvider(IRawElementProviderSimple** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithView(*FLink, [&](IMemoView& view) {
        const auto& core = Uia::Core();
        return core.HostProviderFromHwnd ? core.HostProviderFromHwnd(view.Window(), result) : S_OK;
    });
}

HRESULT TMemoAutomationProvider::GetSelection(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithView(*FLink, [&](IMemoView& view) {
        const TTextPosition anchor = view.Anchor();
        const TTextPosition caret = view.Caret();
        return NewMemoTextRanges(Document(), {{std::min(anchor, caret), std::max(anchor, caret)}}, result);
    });
}

HRESULT TMemoAutomationProvider::GetVisibleRanges(SAFEARRAY** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithView(*FLink, [&](IMemoView& view) {
        // From the first line in view to the end of the last one that shows, even in part.
        const TLogText& text = view.Model();
        const auto [first, afterLast] = view.LinesInView();
        const TTextPosition start = text.InText({first, 0});
        const TTextPosition end = afterLast < text.LineCount() ? TTextPosition{afterLast, 0} : text.End();
        return NewMemoTextRanges(Document(), {{start, end}}, result);
    });
}

HRESULT TMemoAutomationProvider::RangeFromChild(IRawElementProviderSimple*, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // The log has no embedded objects, so nothing is its child.
    return WithView(*FLink, [](IMemoView&) { return E_INVALIDARG; });
}

HRESULT TMemoAutomationProvider::RangeFromPoint(Uia::UiaPoint point, Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithView(*FLink, [&](IMemoView& view) {
        const TTextPosition at =
            view.PositionAt({static_cast<LONG>(std::lround(point.x)), static_cast<LONG>(std::lround(point.y))});
        return NewMemoTextRange(Document(), at, at, result);
    });
}

HRESULT TMemoAutomationProvider::get_DocumentRange(Uia::ITextRangeProvider** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return WithView(*FLink, [&](IMemoView& view) { return NewMemoTextRange(Document(), {}, view.Model().End(), result); });
}

HRESULT TMemoAutomationProvider::get_SupportedTextSelection(Uia::SupportedTextSelection* result)
{
    if (!result)
        return E_POINTER;
    *result = Uia::SupportedTextSelection_Single;
    return WithView(*FLink, [](IMemoView&) { return S_OK; });
}

HRESULT TMemoAutomationProvider::SetValue(LPCWSTR)
{
    return WithView(*FLink, [](IMemoView&) { return Uia::InvalidOperation; });
}

HRESULT TMemoAutomationProvider::get_Value(BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return ComMethod([&] {
        return NewTextString(
            [&](const TSpanBody& body) {
                return WithView(*FLink, [&](IMemoView& view) {
                    const TLogText& text = view.Model();
                    return body(text, {}, text.End());
                });
            },
            static_cast<size_t>(-1), result);
    });
}

HRESULT TMemoAutomationProvider::get_IsReadOnly(BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = TRUE;
    return WithView(*FLink, [](IMemoView&) { return S_OK; });
}
