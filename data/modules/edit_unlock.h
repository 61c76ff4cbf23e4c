#pragma once

namespace velkoran {

// A correct supervisor code lets closed orders be edited again. The permission is one for the
// whole run, not one per order: it ends with a wrong code, with the close of an order or with
// the program, and every run starts locked.
extern bool OrderEditUnlocked;

// The supervisor's unlock of closed orders ends.
void EndSupervisorUnlock();

}  // namespace velkoran
