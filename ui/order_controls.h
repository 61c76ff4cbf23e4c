#pragma once

#include <functional>

namespace velkoran {

// The order screen's own controls, as the panels and dialogs over it hand them back when
// they are done. The main window fills these in; until it does, nothing happens.
struct OrderControls {
    std::function<void()> EnableOrderButtons = [] {};
    std::function<void()> EnableOrderFields = [] {};
    // The state of the current order: its number, the count of open orders, the focus.
    std::function<void()> ShowOrderState = [] {};
};

// The one set; assigning {} puts the do-nothing controls back.
OrderControls& TheOrderControls();

}  // namespace velkoran
