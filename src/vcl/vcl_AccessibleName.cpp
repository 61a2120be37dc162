#include "vcl_AccessibleName.h"

void TAccessibleName::Set(HWND window, const std::wstring& name)
{
    Reset();
    TInterfacePtr<IAccPropServices> services;
    if (FAILED(CoCreateInstance(Annotation::ServicesClass, nullptr, CLSCTX_INPROC_SERVER, Annotation::ServicesInterface,
                                reinterpret_cast<void**>(services.Put()))))
        return;
    if (FAILED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, Annotation::NameProperty,
                                        name.c_str())))
        return;
    FServices = std::move(services);
    FWindow = window;
}

void TAccessibleName::Reset() noexcept
{
    if (FServices && IsWindow(FWindow)) {
        MSAAPROPID property = Annotation::NameProperty;
        FServices->ClearHwndProps(FWindow, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property, 1);
    }
    FServices.Reset();
    FWindow = nullptr;
}
