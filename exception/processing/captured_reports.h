#pragma once

#include "exception/base/errors.h"
#include "exception/capture/report_seam/report_seam.h"

// The reports of the library's own detectors (the frozen-application watchdog, the leak
// catcher) enter the processing road like any raised exception: each becomes an object of
// its class, whose name the report shows.
namespace zivovaduv {

class EFrozenApplication : public Exception {
  public:
    using Exception::Exception;
};

class EMemoryLeak : public Exception {
  public:
    using Exception::Exception;
};

class EMemoryOverrun : public Exception {
  public:
    using Exception::Exception;
};

class EMultiFree : public Exception {
  public:
    using Exception::Exception;
};

// The dispatcher the processing installs into the report seam.
void DispatchDetectorReport(const TCapturedReport& report);

}  // namespace zivovaduv
