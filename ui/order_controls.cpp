/*
 * Holds the one process-wide set of order controls, created on first use.
 */
#include "ui/order_controls.h"

namespace velkoran {

OrderControls& TheOrderControls() {
    static OrderControls controls;
    return controls;
}

}  // namespace velkoran
