#include "app/startup/exception_reporting.h"

namespace velkoran {

void StartExceptionReporting() {}

}  // namespace velkoran
