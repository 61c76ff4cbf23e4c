#include "data/modules/edit_unlock.h"

namespace velkoran {

bool OrderEditUnlocked = false;

}  // namespace velkoran
