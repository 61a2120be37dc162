#include "vcl_Action.h"

#include <iterator>

namespace {

std::wstring KeyName(WORD key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::wstring(1, static_cast<wchar_t>(key));
    if (key >= VK_F1 && key <= VK_F24)
        return L"F" + std::to_wstring(key - VK_F1 + 1);
    // Any other key by the name the keyboard layout gives it; the keys of the navigation block are
    // told apart from the number pad's by the extended bit.
    const bool extended = key == VK_INSERT || key == VK_DELETE || key == VK_HOME || key == VK_END ||
                          key == VK_PRIOR || key == VK_NEXT || (key >= VK_LEFT && key <= VK_DOWN);
    const LONG scanCode = static_cast<LONG>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16 | (extended ? 1L << 24 : 0L);
    wchar_t name[64] = L"";
    const int length = GetKeyNameTextW(scanCode, name, static_cast<int>(std::size(name)));
    return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

} // namespace

std::wstring ShortCutToText(TShortCut shortCut)
{
    if (shortCut.Key == 0)
        return {};
    std::wstring text;
    if (shortCut.Modifiers & FCONTROL)
        text += L"Ctrl+";
    if (shortCut.Modifiers & FSHIFT)
        text += L"Shift+";
    if (shortCut.Modifiers & FALT)
        text += L"Alt+";
    return text + KeyName(shortCut.Key);
}

std::wstring MenuText(const TAction& action)
{
    std::wstring text = action.Caption ? action.Caption : L"";
    if (const std::wstring key = ShortCutToText(action.ShortCut); !key.empty())
        text += L"\t" + key;
    return text;
}
