#pragma once

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velkoran::testing {

// Moves the calling thread, and every thread and process it starts from then on, into a
// network of the test's own: a name in the abstract socket namespace is then seen by the test
// alone, whatever other tests run beside it. Once per process: a second call stays in the
// network of the first. Throws when the system refuses a network of its own.
inline void EnterPrivateNetwork() {
    static const bool entered = [] {
        // Root makes one at once; another user, in a user namespace of its own, while the
        // process has a single thread.
        if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            throw std::runtime_error(std::string("no private network for the test: ") +
                                     std::strerror(errno));
        }
        return true;
    }();
    static_cast<void>(entered);
}

}  // namespace velkoran::testing
