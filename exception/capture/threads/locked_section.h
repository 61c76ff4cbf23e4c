#pragma once

#include <mutex>

// Code of the library that holds a lock a report needs (the traced threads, the modules
// list, the leak catcher's block lists) marks the thread while it holds it, so that a thread
// stopped there is never held while a report is shown: the report would wait for that lock.
// The mark is a counter of the thread's own, safe to read in a signal handler.
namespace zivovaduv {

namespace detail {
// Declared constinit as it is defined: its readers then reach it directly, with no check for a
// thread-local initialiser that does not exist. That check left the processor's flags to a
// sanitizer build's null test, after the linker had turned the address computation into one
// that sets none, and the test failed on a good address.
extern __attribute__((tls_model("initial-exec"))) constinit thread_local unsigned lockedSections;
}  // namespace detail

inline void EnterLockedSection() noexcept {
    ++detail::lockedSections;
}

inline void LeaveLockedSection() noexcept {
    --detail::lockedSections;
}

inline bool InsideLockedSection() noexcept {
    return detail::lockedSections != 0;
}

// A lock guard that marks the thread while it holds the mutex.
template <typename TMutex>
class TLockedSection {
  public:
    explicit TLockedSection(TMutex& mutex) : mutex_(mutex) {
        EnterLockedSection();
        mutex_.lock();
    }
    ~TLockedSection() {
        mutex_.unlock();
        LeaveLockedSection();
    }
    TLockedSection(const TLockedSection&) = delete;
    TLockedSection& operator=(const TLockedSection&) = delete;

  private:
    TMutex& mutex_;
};

}  // namespace zivovaduv
