#include "app/startup/exception_reporting.h"

#include "app/report_wait_pump.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_start.h"

namespace velkoran {

void StartExceptionReporting() {
    startupComplete();
    zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
    zivovaduv::SetMainThreadPump(&PumpEventsWhileReporting);
}

}  // namespace velkoran
