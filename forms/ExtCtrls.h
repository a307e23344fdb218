#pragma once
// The panel: a raised frame that holds other controls.
//
// Set by a stored layout and read by nothing: BevelInner.

#include "Controls.h"

#include <map>

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// The layout's names of the bevels.
const std::map<String, int>& BevelNames();

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    static const TClassInfo& StaticClass();
    TPanelBevel BevelOuter = bvRaised;
    TPanelBevel BevelInner = bvNone;
    int BevelWidth = 1;
    TColor Color = clBtnFace;
};
