/*
 * Integration tests of the freeze watchdog under a real QApplication. Each test installs Record as
 * the report dispatcher and a Qt freeze probe, starts the watchdog thread, then holds the main
 * thread in BlockMainThread for set periods and pumps events between blocks so the window can
 * answer again. Reports are copied into a shared vector under recordedLock, and TakeRecorded
 * drains it, so each check sees only the reports made since the previous drain. With the time-out
 * set to 1, the tests treat a 700 ms block as shorter than it and a 1600 ms block as longer. The
 * blocking routine is found on the captured stack by asking the unwinder which routine covers each
 * address.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "exception/base/options/module_options_ex.h"
#include "exception/capture/report_seam/report_seam.h"
#include "exception/capture/watchdog/freeze_thread.h"
#include "exception/qt/freeze_probe_qt.h"
#include "tests/support/replaceable_services.h"

// The unwinder's lookup of the routine that holds a code address.
extern "C" {
// Its fields must stay in the unwinder's order, since the unwinder fills this struct. Only func,
// the start of the routine whose unwind entry covers the address, is read here.
struct dwarf_eh_bases {
    void* tbase;
    void* dbase;
    void* func;
};
// Returns null when no unwind entry covers pc. On a hit it also fills bases.
const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases);
}

namespace zivovaduv {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Stands in for the exception processing: keeps what each report held.
struct TRecordedReport {
    std::string ExceptionClass;
    std::string Message;
    pid_t ThreadId = 0;
    std::uintptr_t Address = 0;
    // Stays 0, and StackWords stays empty, when the report carries no captured thread.
    std::uintptr_t StackPointer = 0;
    std::vector<std::uintptr_t> StackWords;
};

// Guards recorded, which Record appends to and TakeRecorded swaps out.
std::mutex recordedLock;
std::vector<TRecordedReport> recorded;

// Copies the fields the tests check, together with the captured stack, into a TRecordedReport, so
// the checks do not depend on report outliving the dispatcher call.
void Record(const TCapturedReport& report) {
    TRecordedReport copy{
        report.ExceptionClass, report.Message, report.ThreadId, report.Address, 0, {}};
    if (report.Thread != nullptr) {
        copy.StackPointer = report.Thread->StackPointer;
        // Rounds the stack copy down to whole words. For example, 4100 bytes on a 64-bit build
        // give 512 eight-byte words, and the last 4 bytes are dropped.
        copy.StackWords.resize(report.Thread->StackCopySize / sizeof(std::uintptr_t));
        std::memcpy(copy.StackWords.data(), report.Thread->StackCopy,
                    copy.StackWords.size() * sizeof(std::uintptr_t));
    }
    // The lock is held only for the push, after the copy is built.
    std::lock_guard lock(recordedLock);
    recorded.push_back(std::move(copy));
}

std::vector<TRecordedReport> TakeRecorded() {
    std::lock_guard lock(recordedLock);
    // Swaps in an empty vector and returns the old contents. TearDown also calls it to throw away
    // leftover reports.
    return std::exchange(recorded, {});
}

// Holds the main thread, the way a long computation in an event handler would.
__attribute__((noinline, noclone)) void BlockMainThread(std::chrono::milliseconds period) {
    // Sleeps in 1 ms steps until the period ends, doing no event processing meanwhile, much as a
    // long handler would.
    const TClock::time_point end = TClock::now() + period;
    while (TClock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    // A compiler barrier, which the optimiser may neither drop nor move code across.
    asm volatile("" ::: "memory");
}

// Tells whether a code address lies in BlockMainThread by comparing the start of the routine the
// unwinder finds with BlockMainThread's own address; noinline and noclone keep that routine
// separate. One is subtracted because a return address points just past its call, possibly into
// the next routine. Zero is rejected first, since empty stack words and a missing address are 0.
bool InBlockMainThread(std::uintptr_t address) {
    dwarf_eh_bases bases{};
    return address != 0 && _Unwind_Find_FDE(reinterpret_cast<void*>(address - 1), &bases) &&
           bases.func == reinterpret_cast<void*>(&BlockMainThread);
}

// Runs the event loop by hand for the period, in rounds of at most 10 ms of event processing
// followed by 5 ms of sleep. Between blocks, this is what lets the window answer again.
void PumpEvents(std::chrono::milliseconds period) {
    const TClock::time_point end = TClock::now() + period;
    while (TClock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
}

class TFreezeWatchdogTest : public ::testing::Test {
  protected:
    // One QApplication serves the whole suite and exists before any fixture builds its probe. argc
    // and argv are static because QApplication keeps referring to them for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_zd_watchdog";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }

    // Gives the watchdog this fixture's options (time-out 1, switched on), routes reports to
    // Record, and makes the Qt probe on the suite's application the one the watchdog uses.
    void SetUp() override {
        options.SetFreezeTimeout(1);
        options.SetFreezeActivate(true);
        services.CurrentOptions = [this]() -> TZivovaDuvModuleOptions* { return &options; };
        SetReportDispatcher(Record);
        SetFreezeProbe(&probe);
    }

    // Stops the thread before the probe and dispatcher are cleared, so the thread is no longer
    // running when they go. Then drops any reports left over.
    void TearDown() override {
        StopFreezeThread();
        SetFreezeProbe(nullptr);
        SetReportDispatcher(nullptr);
        TakeRecorded();
    }

    static inline QApplication* application = nullptr;
    TZivovaDuvModuleOptions options{"/opt/velkoran/velkoran", false};
    test::ReplaceableServices services;
    // application is already set here, because SetUpTestSuite runs before any fixture is
    // constructed.
    TQtFreezeProbe probe{application};
};

TEST_F(TFreezeWatchdogTest, ABlockLongerThanTheTimeOutIsReportedOnceWithTheBlockingRoutine) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    StartFreezeThread();
    // Shows the window and lets it answer before the first block.
    PumpEvents(500ms);

    // 700 ms stays under the time-out, so no report may appear.
    BlockMainThread(700ms);
    PumpEvents(500ms);
    EXPECT_TRUE(TakeRecorded().empty()) << "a block shorter than the time-out";

    // 1600 ms passes the time-out, so exactly one report must come, naming the main thread and the
    // blocking routine.
    BlockMainThread(1600ms);
    PumpEvents(500ms);
    std::vector<TRecordedReport> reports = TakeRecorded();
    ASSERT_EQ(reports.size(), 1u);
    const TRecordedReport& report = reports[0];
    EXPECT_EQ(report.ExceptionClass, "EFrozenApplication");
    EXPECT_EQ(report.Message, "The application seems to be frozen.");
    // The main thread's id equals the process id, so this checks that the main thread was the one
    // captured.
    EXPECT_EQ(report.ThreadId, getpid());
    EXPECT_NE(report.Address, 0u);
    EXPECT_NE(report.StackPointer, 0u);
    // The address itself may lie in the sleep call below BlockMainThread, so a stack word that
    // returns into it also counts.
    bool found = InBlockMainThread(report.Address);
    for (const std::uintptr_t word : report.StackWords) {
        found = found || InBlockMainThread(word);
    }
    EXPECT_TRUE(found) << "the blocking routine is on the captured stack";

    // A freeze that lasts more than twice the time-out is still one freeze; once the window
    // has answered, the next one is reported again.
    BlockMainThread(2600ms);
    PumpEvents(500ms);
    EXPECT_EQ(TakeRecorded().size(), 1u);
    BlockMainThread(1600ms);
    // Second block after the window answered during the 500 ms pump above.
    PumpEvents(300ms);
    EXPECT_EQ(TakeRecorded().size(), 1u);

    // Stopped, it reports no more.
    StopFreezeThread();
    BlockMainThread(1600ms);
    PumpEvents(300ms);
    EXPECT_TRUE(TakeRecorded().empty());
}

TEST_F(TFreezeWatchdogTest, AProgramWithoutAWindowNeverReports) {
    StartFreezeThread();
    PumpEvents(300ms);
    // No window has been shown here, so even a block longer than the time-out must give no report.
    BlockMainThread(1600ms);
    PumpEvents(300ms);
    EXPECT_TRUE(TakeRecorded().empty());
}

TEST_F(TFreezeWatchdogTest, WorkAfterTheEventLoopEndedIsNoFreeze) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    StartFreezeThread();
    PumpEvents(300ms);
    // The zero-delay timer quits the loop that exec starts, so exec returns almost at once and the
    // block below happens after the event loop has ended.
    QTimer::singleShot(0, application, &QCoreApplication::quit);
    application->exec();
    BlockMainThread(1600ms);
    EXPECT_TRUE(TakeRecorded().empty());
}

TEST_F(TFreezeWatchdogTest, StartsOnlyWhenSwitchedOn) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    // Each pass turns one switch off: the first keeps the library on and the watchdog off, the
    // second the reverse. The traced label names the switch that is off.
    for (const bool libraryOn : {true, false}) {
        SCOPED_TRACE(libraryOn ? "watchdog off" : "library off");
        options.SetActivated(libraryOn);
        options.SetFreezeActivate(!libraryOn);
        // A start attempted with either switch off must lead to no report, even for a block past
        // the time-out.
        StartFreezeThread();
        PumpEvents(500ms);
        BlockMainThread(1600ms);
        PumpEvents(300ms);
        EXPECT_TRUE(TakeRecorded().empty());
    }
}

}  // namespace
}  // namespace zivovaduv
