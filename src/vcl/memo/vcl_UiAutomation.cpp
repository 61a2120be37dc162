#include "vcl_UiAutomation.h"

namespace Uia {

namespace {

template <class T>
void Find(HMODULE module, const char* name, T& function)
{
    // Without the module or the export the pointer is null, so a caller has to test it before use;
    // the cast does not check the signature.
    function = module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

const TCore& Core() noexcept
{
    static const TCore core = [] {
        // Windows' own DLL, from the system folder only; it stays loaded while the process runs.
        const HMODULE module = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        TCore found;
        Find(module, "UiaReturnRawElementProvider", found.ReturnRawElementProvider);
        Find(module, "UiaHostProviderFromHwnd", found.HostProviderFromHwnd);
        Find(module, "UiaClientsAreListening", found.ClientsAreListening);
        Find(module, "UiaRaiseAutomationEvent", found.RaiseAutomationEvent);
        Find(module, "UiaDisconnectProvider", found.DisconnectProvider);
        Find(module, "UiaGetReservedNotSupportedValue", found.GetReservedNotSupportedValue);
        Find(module, "UiaGetReservedMixedAttributeValue", found.GetReservedMixedAttributeValue);
        return found;
    }();
    return core;
}

} // namespace Uia
