#include "vcl_ComboBox.h"

namespace {

// A drop-down's window takes the room for its list below the box as well: a few items at 96 DPI.
constexpr int DropDownListHeight = 120;

} // namespace

TComboBox::TComboBox(const TControlDescription& description, const TCreateContext& context)
    : TControl(description, context)
{
    CreateHandle(context, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | TabStop(description));
    std::wstring_view items = description.Text;
    while (!items.empty()) {
        const size_t end = items.find(L'\n');
        const std::wstring item(items.substr(0, end));
        SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        items.remove_prefix(end == std::wstring_view::npos ? items.size() : end + 1);
    }
    Realign();
}

int TComboBox::ItemIndex() const
{
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index)
{
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TComboBox::Place(const RECT& bounds)
{
    const int height = bounds.bottom - bounds.top;
    MoveWindow(Handle(), bounds.left, bounds.top, bounds.right - bounds.left, height + Scale(DropDownListHeight),
               TRUE);
    // The system makes the box as tall as its font needs, in a frame that depends on the theme; the
    // box gets its row's height, as the edit boxes beside it do. The field's height and the box's
    // need not move in step (nor read back as set, under Wine): the field is corrected until it fits.
    auto field = SendMessageW(Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT box{};
        GetWindowRect(Handle(), &box);
        const int missing = height - static_cast<int>(box.bottom - box.top);
        if (missing == 0)
            break;
        field += missing;
        SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}
