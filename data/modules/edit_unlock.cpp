/*
 * Defines the run-wide unlock flag, starting locked, and its reset.
 */
#include "data/modules/edit_unlock.h"

namespace velkoran {

bool OrderEditUnlocked = false;

void EndSupervisorUnlock() {
    OrderEditUnlocked = false;
}

}  // namespace velkoran
