// The annotation service's identifiers are defined in this unit.
#include <initguid.h>

#include "vcl_AccessibleName.h"

void TAccessibleName::Set(HWND window, const std::wstring& name)
{
    Reset();
    TInterfacePtr<IAccPropServices> services;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(services.Put()))))
        return;
    if (FAILED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                        name.c_str())))
        return;
    FServices = std::move(services);
    FWindow = window;
}

void TAccessibleName::Reset() noexcept
{
    if (FServices && IsWindow(FWindow)) {
        MSAAPROPID property = PROPID_ACC_NAME;
        FServices->ClearHwndProps(FWindow, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property, 1);
    }
    FServices.Reset();
    FWindow = nullptr;
}
