#pragma once

namespace velkoran {

// Lets the printouts read the program's own settings, login values and start-up values, as
// they are at the moment a printout is built or sent.
void InstallProgramPrintInputs();

}  // namespace velkoran
