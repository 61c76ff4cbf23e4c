/*
 * Tests the system probes: the debugger check follows a tracer, and the thread check follows a
 * worker thread from start until the kernel lets it go.
 */
#include "exception/base/utils/system_tests.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "traced_child.h"

namespace zivovaduv {
namespace {

TEST(IsDebuggerPresentSafe, FollowsTheTracer) {
    EXPECT_FALSE(IsDebuggerPresentSafe());
    // The lambda returns 7 only where the check sees the tracer.
    EXPECT_EQ(RunUnderTracer([] { return IsDebuggerPresentSafe() ? 7 : 3; }), 7);
}

TEST(IsThreadAlive, TrueWhileTheThreadRuns) {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        while (!stop) {
            std::this_thread::yield();
        }
    });
    // Wait until the worker has published its kernel thread id.
    while (tid == 0) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(IsThreadAlive(tid));
    stop = true;
    worker.join();
    // The kernel lets the joined thread go a moment after the join returns.
    for (int wait = 0; wait < 2000 && IsThreadAlive(tid); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(IsThreadAlive(tid));
    EXPECT_TRUE(IsThreadAlive(static_cast<pid_t>(syscall(SYS_gettid))));
    // Thread id 0 never counts as alive.
    EXPECT_FALSE(IsThreadAlive(0));
}

}  // namespace
}  // namespace zivovaduv
