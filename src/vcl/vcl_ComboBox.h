#pragma once

#include "vcl_Control.h"

// A drop-down list that accepts only its items: typing a letter picks the item that begins with it.
// Its box is as tall as its row.
class TComboBox : public TControl {
public:
    TComboBox(const TControlDescription& description, const TCreateContext& context);

    int ItemIndex() const;
    void SetItemIndex(int index);

protected:
    void Place(const RECT& bounds) override;
};
