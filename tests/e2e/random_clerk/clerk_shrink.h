#pragma once

#include "tests/e2e/random_clerk/clerk_run.h"

#include <functional>

namespace velkoran::testing {

using ClerkRunner = std::function<ClerkOutcome(const std::vector<ClerkAction>&)>;

// The shortest list of the actions, in their order, found to break the same rule: the steps
// after the failure go, then ever smaller runs of steps are left out while the rule still
// breaks, within `runs` runs of the program.
std::vector<ClerkAction> ShrinkClerkRun(std::vector<ClerkAction> actions, const ClerkBreak& failure,
                                        const ClerkRunner& run, int runs);

}  // namespace velkoran::testing
