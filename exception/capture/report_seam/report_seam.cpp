#include "exception/capture/report_seam/report_seam.h"

#include <atomic>

namespace zivovaduv {

namespace {

std::atomic<TReportDispatcher> installed{nullptr};

}  // namespace

void SetReportDispatcher(TReportDispatcher dispatcher) noexcept {
    installed = dispatcher;
}

bool DispatchCapturedReport(const TCapturedReport& report) noexcept {
    const TReportDispatcher dispatcher = installed;
    if (dispatcher == nullptr) {
        return false;
    }
    try {
        dispatcher(report);
    } catch (...) {
        // The processing reports its own failures; nothing of them reaches the detector.
    }
    return true;
}

}  // namespace zivovaduv
