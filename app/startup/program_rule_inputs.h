#pragma once

namespace velkoran {

// Lets the order rules of the data modules read the program's own settings, login values and
// start-up values, as they are at the moment a rule runs.
void InstallProgramRuleInputs();

}  // namespace velkoran
