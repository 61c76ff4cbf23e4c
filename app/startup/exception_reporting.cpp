#include "app/startup/exception_reporting.h"

#include <QtGlobal>

#include "app/report_wait_pump.h"
#include "exception/capture/threads/thread_start.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_start.h"

namespace velkoran {

void StartExceptionReporting() {
    startupComplete();
    zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
    zivovaduv::SetMainThreadPump(&PumpEventsWhileReporting);
    // Qt's threads run their procedure from Qt's core library: an exception escaping a
    // thread's run is taken by that procedure, which then ends the program.
    zivovaduv::SetFrameworkThreadModule(reinterpret_cast<const void*>(&qVersion));
}

}  // namespace velkoran
