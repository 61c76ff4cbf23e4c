#pragma once

namespace velkoran {

// Lets the health-unit dialog read the program's own settings as they are when it runs.
void InstallProgramHealthUnitInputs();

}  // namespace velkoran
