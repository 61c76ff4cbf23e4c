#pragma once

#include <mutex>

// Code of the library that holds a lock a report needs (the traced threads, the modules
// list, the leak catcher's block lists) marks the thread while it holds it, so that a thread
// stopped there is never held while a report is shown: the report would wait for that lock.
// The mark is a counter of the thread's own, safe to read in a signal handler.
namespace zivovaduv {

namespace detail {
extern __attribute__((tls_model("initial-exec"))) thread_local unsigned lockedSections;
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
