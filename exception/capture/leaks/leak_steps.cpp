#include "exception/capture/leaks/leak_steps.h"

#include <string>

#include "exception/base/utils/internal_error.h"

namespace zivovaduv {

bool RunLeakStep(std::string_view step, const std::function<void()>& body) noexcept {
    try {
        body();
        return true;
    } catch (...) {
        try {
            ReportInternalError("Error in ELeaks \"" + std::string(step) +
                                "\": " + CurrentExceptionMessage());
        } catch (...) {
            // Out of memory for the text as well: the step still ends the analysis.
        }
        return false;
    }
}

}  // namespace zivovaduv
