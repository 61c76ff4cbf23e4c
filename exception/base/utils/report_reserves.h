#pragma once

#include "exception/base/utils/descriptor_reserve.h"
#include "exception/base/utils/memory_probe.h"

namespace zivovaduv {

// What the library holds back for a report made when the process has spent its own (memory,
// descriptors) is given back while the report is made, and taken again after it.
class TReportReservesInUse {
  public:
    TReportReservesInUse() noexcept {
        ReleaseEmergencyMemory();
        ReleaseDescriptors();
    }
    ~TReportReservesInUse() {
        ReserveEmergencyMemory();
        ReserveDescriptors();
    }
    TReportReservesInUse(const TReportReservesInUse&) = delete;
    TReportReservesInUse& operator=(const TReportReservesInUse&) = delete;
};

}  // namespace zivovaduv
