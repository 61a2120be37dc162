#pragma once

#include "u_InterfacePtr.h"

#include <windows.h>

#include <oleacc.h>

#include <string>

// The annotation service's identifiers, as the platform documents them: defined here, since not every
// toolchain's import libraries carry them, and oleacc.h's definitions collide with those that do.
namespace Annotation {
inline constexpr CLSID ServicesClass{0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
inline constexpr IID ServicesInterface{0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
inline constexpr MSAAPROPID NameProperty{0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
} // namespace Annotation

// Gives a window's accessible object a name other than its text, through the system's annotation
// service (which UI Automation reads as well), and takes it back when the owner goes. Where the
// system offers no annotation, the window keeps the name that it has: an accessible name is worth
// having, but not worth failing the window for.
class TAccessibleName {
public:
    TAccessibleName() noexcept = default;
    TAccessibleName(const TAccessibleName&) = delete;
    TAccessibleName& operator=(const TAccessibleName&) = delete;
    ~TAccessibleName() { Reset(); }

    void Set(HWND window, const std::wstring& name);
    void Reset() noexcept;

private:
    TInterfacePtr<IAccPropServices> FServices;
    HWND FWindow = nullptr;
};
