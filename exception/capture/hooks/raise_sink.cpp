/*
 * Keeps the active sink in an atomic pointer that the hooks read on every raise, plus a locked
 * list of thread ids excluded from reporting. Activation stores with release and readers load with
 * acquire, so what was set up in the sink before activation is seen by any thread that sees the
 * pointer. The list's size is mirrored in an atomic count so that the common empty case needs no
 * lock.
 */
#include "exception/capture/hooks/raise_sink.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace zivovaduv {

namespace {

std::atomic<TZivovaDuvRaiseSink*> activeSink{nullptr};

struct TExclusions {
    std::mutex Lock;
    std::vector<pid_t> Threads;
    std::atomic<std::size_t> Count{0};
};

TExclusions& Exclusions() {
    static auto* exclusions = new TExclusions;
    return *exclusions;
}

}  // namespace

void ActivateHooks(TZivovaDuvRaiseSink* sink) {
    activeSink.store(sink, std::memory_order_release);
}

void DeactivateHooks() {
    activeSink.store(nullptr, std::memory_order_release);
}

bool HooksActive() noexcept {
    return activeSink.load(std::memory_order_acquire) != nullptr;
}

TZivovaDuvRaiseSink* ActiveSink() noexcept {
    return activeSink.load(std::memory_order_acquire);
}

void ExcludeThreadFromReporting(pid_t threadID) {
    TExclusions& exclusions = Exclusions();
    std::lock_guard guard(exclusions.Lock);
    // An id excluded twice is listed twice; std::erase removes every copy at once.
    exclusions.Threads.push_back(threadID);
    exclusions.Count.store(exclusions.Threads.size());
}

void IncludeThreadInReporting(pid_t threadID) {
    TExclusions& exclusions = Exclusions();
    std::lock_guard guard(exclusions.Lock);
    std::erase(exclusions.Threads, threadID);
    exclusions.Count.store(exclusions.Threads.size());
}

bool IsThreadExcludedFromReporting(pid_t threadID) {
    TExclusions& exclusions = Exclusions();
    // Most processes exclude nobody; the raise path then takes no lock.
    if (exclusions.Count.load() == 0) {
        return false;
    }
    std::lock_guard guard(exclusions.Lock);
    return std::find(exclusions.Threads.begin(), exclusions.Threads.end(), threadID) !=
           exclusions.Threads.end();
}

}  // namespace zivovaduv
