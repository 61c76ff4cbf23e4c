#pragma once

#include "tests/e2e/random_clerk/clerk_run.h"

namespace velkoran::testing {

class DemoProgram;

// Does the actions on copies of the program run as processes on one station, on the program
// folder of `program`, checking after each what the station's copies must keep: the station's
// in-use mark tells the copies alive (the login asks about it exactly when another copy runs;
// with none left the mark is gone), and no order with items is lost by a kill.
ClerkOutcome RunStationClerk(DemoProgram& program, const std::vector<ClerkAction>& actions);

}  // namespace velkoran::testing
