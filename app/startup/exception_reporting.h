#pragma once

namespace velkoran {

// The exception-reporting library has started before the program's static initialisers; this
// tells it, first thing in main, that the program's own initialisation has run and that the
// program shows windows. Without stored options the library stays inactive and the
// application object's own report stands alone.
void StartExceptionReporting();

}  // namespace velkoran
