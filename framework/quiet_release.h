#pragma once

#include <utility>

namespace velkoran {

// Letting go of a statement, a cursor, a transaction or a connection that may already be
// gone: nothing is left to release on the server then, so a failure here is no error and never
// leaves the cleanup (a destructor, or the rollback after a failed statement, whose own error
// is the one to report).
template <typename Work>
void ReleaseQuietly(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
    }
}

}  // namespace velkoran
