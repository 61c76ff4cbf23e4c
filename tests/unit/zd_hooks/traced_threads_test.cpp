/*
 * Tests the list of traced threads while a TRecordingSink keeps the hooks active. A thread started
 * by std::thread, raw pthread_create or QThread calls LookAtMyself to copy its own record under
 * BeginRead/EndRead. ExpectTraced then checks, on the creating thread, that the record names the
 * creator and that its stack bounds surround the thread's local. It also checks that the creator's
 * stack reaches this program and that the thread leaves the list after it ends. Further tests
 * cover an inactive state, the copy constructor and the Reported flag.
 */
#include <dlfcn.h>
#include <pthread.h>
#include <QThread>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/threads/thread_start.h"
#include "exception/capture/threads/threads_list.h"
#include "recording_sink.h"

namespace zivovaduv {
namespace {

// What a thread finds about itself in the traced list.
struct TSeen {
    bool Listed = false;
    pid_t ThreadID = 0;
    TZivovaDuvThreadRecord Record;
    // Address of a local on the looking thread, checked against the record's stack bounds.
    std::uintptr_t Local = 0;
};

TSeen LookAtMyself() {
    TSeen seen;
    int local = 0;
    seen.Local = reinterpret_cast<std::uintptr_t>(&local);
    seen.ThreadID = CurrentThreadID();
    TZivovaDuvThreadsList& list = TracedThreads();
    // Every lookup and GetItem is bracketed by BeginRead and EndRead.
    list.BeginRead();
    const int index = list.IndexOfThreadID(seen.ThreadID);
    if (index >= 0) {
        seen.Listed = true;
        seen.Record = list.GetItem(index);
    }
    list.EndRead();
    return seen;
}

bool Listed(pid_t thread) {
    TZivovaDuvThreadsList& list = TracedThreads();
    list.BeginRead();
    const bool listed = list.IndexOfThreadID(thread) >= 0;
    list.EndRead();
    return listed;
}

// True only when the address lies in the same loaded module as this test's code.
bool InThisProgram(std::uintptr_t address) {
    Dl_info program{}, where{};
    return dladdr(reinterpret_cast<const void*>(&LookAtMyself), &program) != 0 &&
           dladdr(reinterpret_cast<const void*>(address), &where) != 0 &&
           where.dli_fbase == program.dli_fbase;
}

void ExpectTraced(const TSeen& seen) {
    ASSERT_TRUE(seen.Listed);
    // ExpectTraced runs on the creating thread, so the record must name that thread as the
    // creator.
    EXPECT_EQ(seen.Record.CallingThreadID, CurrentThreadID());
    EXPECT_LT(seen.Record.StackLow, seen.Local);
    EXPECT_GT(seen.Record.StackTop, seen.Local);
    ASSERT_FALSE(seen.Record.CallingStack.empty());
    bool fromHere = false;
    for (std::uintptr_t address : seen.Record.CallingStack) {
        fromHere = fromHere || InThisProgram(address);
    }
    EXPECT_TRUE(fromHere) << "the creator's stack reaches the creating code";
    // A framework thread reports that it finished a moment before the thread itself ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every millisecond for up to five seconds until the thread leaves the list.
    while (Listed(seen.ThreadID) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(Listed(seen.ThreadID)) << "a thread that ended leaves the list";
}

TEST(TracedThreads, StdThreadIsListedWhileItRuns) {
    TRecordingSink sink;
    TSeen seen;
    std::thread([&] { seen = LookAtMyself(); }).join();
    ExpectTraced(seen);
    EXPECT_FALSE(seen.Record.FrameworkThread);
}

TEST(TracedThreads, RawPthreadIsListedUntilPthreadExit) {
    TRecordingSink sink;
    TSeen seen;
    pthread_t thread;
    // errno is set before pthread_create and checked after, so the hooked creation must leave it
    // unchanged.
    errno = EDOM;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void* data) -> void* {
                      *static_cast<TSeen*>(data) = LookAtMyself();
                      // Ends the thread without returning from the start routine, and the record
                      // must still be removed.
                      pthread_exit(nullptr);
                  },
                  &seen),
              0);
    EXPECT_EQ(errno, EDOM);
    pthread_join(thread, nullptr);
    ExpectTraced(seen);
    EXPECT_TRUE(InThisProgram(seen.Record.CallingStack.front()));
}

class TLookingThread : public QThread {
  public:
    TSeen Seen;

  protected:
    void run() override { Seen = LookAtMyself(); }
};

TEST(TracedThreads, QThreadIsAFrameworkThreadWithItsObject) {
    TRecordingSink sink;
    // Points the hooks at the module holding qVersion so that QThread starts count as framework
    // threads; this is reset to nullptr before the checks so other tests are unaffected.
    SetFrameworkThreadModule(reinterpret_cast<const void*>(&qVersion));
    TLookingThread thread;
    thread.start();
    thread.wait();
    SetFrameworkThreadModule(nullptr);
    ExpectTraced(thread.Seen);
    EXPECT_TRUE(thread.Seen.Record.FrameworkThread);
    // The record's thread object is the QThread instance itself.
    EXPECT_EQ(thread.Seen.Record.ThreadObject, &thread);
}

// No sink exists, so the hooks are inactive and the thread is never listed.
TEST(TracedThreads, NothingIsTracedWhileInactive) {
    TSeen seen;
    std::thread([&] { seen = LookAtMyself(); }).join();
    EXPECT_FALSE(seen.Listed);
}

TEST(TracedThreads, SnapshotCopiesAndReportedFlagFollowsTheRaises) {
    TRecordingSink sink;
    // Lists the test's own thread; marking it reported makes IsCurrentThreadTraced false. The copy
    // keeps the flag, and a raise on this thread clears it again.
    TraceCurrentThread();
    TZivovaDuvThreadsList& list = TracedThreads();
    const pid_t me = CurrentThreadID();
    list.SetThreadReported(me, true);
    EXPECT_FALSE(list.IsCurrentThreadTraced());
    TZivovaDuvThreadsList snapshot(list);
    ASSERT_GE(snapshot.IndexOfThreadID(me), 0);
    EXPECT_TRUE(snapshot.GetItem(snapshot.IndexOfThreadID(me)).Reported);
    try {
        throw std::runtime_error("clears the flag");
    } catch (...) {
    }
    EXPECT_TRUE(list.IsCurrentThreadTraced());
}

}  // namespace
}  // namespace zivovaduv
