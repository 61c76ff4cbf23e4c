#include "app/startup/exception_reporting.h"

#include "exception/processing/library_start.h"

namespace velkoran {

void StartExceptionReporting() {
    startupComplete();
    zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
}

}  // namespace velkoran
