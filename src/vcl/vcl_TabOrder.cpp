#include "vcl_TabOrder.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsChildOf(const TControlDescription& row, const wchar_t* parent)
{
    if (!row.Parent || !parent)
        return row.Parent == parent;
    return std::wstring_view(row.Parent) == parent;
}

void AddChildren(std::span<const TControlDescription> rows, const wchar_t* parent, std::vector<size_t>& order)
{
    std::vector<size_t> children;
    for (size_t i = 0; i < rows.size(); ++i)
        if (IsChildOf(rows[i], parent))
            children.push_back(i);
    std::stable_sort(children.begin(), children.end(),
                     [rows](size_t a, size_t b) { return rows[a].TabOrder < rows[b].TabOrder; });
    for (const size_t child : children) {
        if (rows[child].TabOrder >= 0)
            order.push_back(child);
        AddChildren(rows, rows[child].Name, order);
    }
}

} // namespace

std::vector<size_t> TabStopsInOrder(std::span<const TControlDescription> rows)
{
    std::vector<size_t> order;
    AddChildren(rows, nullptr, order);
    return order;
}
