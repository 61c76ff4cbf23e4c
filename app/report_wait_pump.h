#pragma once

namespace velkoran {

// One pass of the application's pending events while the exception library reports on
// another thread and its dialog is on the screen: windows go on painting, mouse clicks and
// keys are dropped with a beep, and a request to quit is dropped.
void PumpEventsWhileReporting();

}  // namespace velkoran
