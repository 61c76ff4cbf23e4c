#pragma once

namespace velkoran {

// Lets the item and order searches read the program's column lists and settings as they are
// when they run.
void InstallProgramSearchInputs();

}  // namespace velkoran
