/*
 * Holds the one WorkAreaState that the order rules and the order screen share.
 */
#include "data/rules/work_area_state.h"

namespace velkoran {

WorkAreaState& WorkArea() {
    static WorkAreaState state;
    return state;
}

}  // namespace velkoran
