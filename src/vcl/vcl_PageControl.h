#pragma once

#include "vcl_Container.h"

#include <vector>

class TTabSheet;

// A row of tabs, one per page; the page of the selected tab is shown.
class TPageControl : public TControl {
public:
    TPageControl(const TControlDescription& description, const TCreateContext& context);

    void AddPage(TTabSheet& page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous page, round.
    void SelectNextPage(bool forward);

    LRESULT Notify(const NMHDR& header) override;
    void Realign() override;
    void ChangeDpi(UINT dpi, HFONT font) override;

    // The rectangle within the page control that a page fills.
    RECT PageBounds() const;

private:
    void SetTabPadding(UINT dpi);

    std::vector<TTabSheet*> FPages;
};

class TTabSheet : public TContainer {
public:
    TTabSheet(const TControlDescription& description, const TCreateContext& context, TPageControl& owner);
    void Realign() override {}
    void SetBounds(const RECT& bounds) { Place(bounds); }
};
