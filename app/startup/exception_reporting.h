#pragma once

namespace velkoran {

// The exception-reporting library starts here, before anything else of the program runs, so
// that every exception from the first one on reaches it. Until the library is linked into the
// program this does nothing and the application object's own report stands alone.
void StartExceptionReporting();

}  // namespace velkoran
