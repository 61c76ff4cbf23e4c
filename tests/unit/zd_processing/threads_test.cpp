/*
 * Tests how exception processing behaves when several threads are involved. Four threads raising
 * together must be processed strictly one after another, and each raiser must be held until its
 * own report has ended. With stacks of other threads enabled, a spinning thread's frames must
 * appear in the report, and the thread must run again afterwards. With a thread option set, each
 * exception the program catches must be reported once from its handler's end. EThreadError gives
 * the tests an exception of the library's own hierarchy.
 */
#include <pthread.h>

#include <atomic>
#include <thread>

#include "exception/base/errors.h"
#include "exception/base/options/option_bits.h"
#include "processing_fixture.h"

namespace zivovaduv::testing {
namespace {

class EThreadError : public Exception {
  public:
    using Exception::Exception;
};

TEST_F(ProcessingTest, ThreadsRaisingAtOnceAreProcessedOneAfterAnotherEachWaitingForItsOwn) {
    struct TSpan {
        pid_t Thread;
        Clock::time_point Begin, End;
    };
    std::mutex lock;
    std::vector<TSpan> spans;
    std::vector<std::pair<pid_t, Clock::time_point>> returns;
    // Each report is held for 40 ms so that overlapping processing shows up as intersecting spans.
    // The lock guards spans because dialogs run on the raisers' threads.
    ui_.OnDialog = [&](TDialogRequest& request) {
        const auto begin = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::lock_guard guard(lock);
        spans.push_back({request.Record.ExceptionThreadID, begin, Clock::now()});
    };
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            // This is a busy-wait barrier: each thread counts itself and spins until all four have
            // arrived, so the throws happen as close together as possible.
            ++ready;
            while (ready.load() < 4) {
            }
            try {
                throw EThreadError("at once");
            } catch (...) {
                ExceptionManager(nullptr, 0, 0, MainModuleHandle());
            }
            std::lock_guard guard(lock);
            // The return time is taken after ExceptionManager comes back, which later proves the
            // raiser waited for its own report.
            returns.emplace_back(CurrentThreadID(), Clock::now());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(spans.size(), 4u);
    std::sort(spans.begin(), spans.end(),
              [](const TSpan& a, const TSpan& b) { return a.Begin < b.Begin; });
    // Once sorted by start, each span must begin no earlier than the one before it ended. For
    // example, spans of 0–40 ms and 30–70 ms would fail.
    for (std::size_t i = 1; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].Begin, spans[i - 1].End) << "processing overlapped";
    }
    for (const auto& [thread, returned] : returns) {
        const auto own = std::find_if(spans.begin(), spans.end(),
                                      [&](const TSpan& s) { return s.Thread == thread; });
        ASSERT_NE(own, spans.end());
        EXPECT_GE(returned, own->End) << "a raiser went on before its own report ended";
    }
}

std::atomic<bool> stopSpinning{false};
std::atomic<long> spins{0};

// noinline keeps the function from being inlined into the thread's lambda, so it keeps a frame of
// its own on the spinning thread's stack.
__attribute__((noinline)) void SpinUntilStopped() {
    while (!stopSpinning.load()) {
        spins.fetch_add(1);
    }
}

TEST_F(ProcessingTest, AnotherThreadsStackIsInTheReportAndTheThreadRunsAgain) {
    options_->SetStackOptions(options_->StackOptions() | kStackOtherThreads);
    std::atomic<pid_t> spinner{0};
    std::thread thread([&] {
        spinner.store(CurrentThreadID());
        SpinUntilStopped();
    });
    // The loop waits until the spinner has published its id and has actually spun, so it is inside
    // SpinUntilStopped while the report is built.
    while (spinner.load() == 0 || spins.load() == 0) {
    }
    bool found = false;
    ui_.OnDialog = [&](TDialogRequest& request) {
        const TZivovaDuvStackList& stack = *request.Record.CallStack;
        for (std::size_t i = 0; i < stack.Count(); ++i) {
            // Once any stack entry carries the spinner's thread id, found stays true for the rest
            // of the stack.
            found =
                found || stack.GetItem(i).ThreadID == static_cast<std::uint32_t>(spinner.load());
        }
    };
    Dispatch(EThreadError("with a neighbour"));
    const long after = spins.load();
    // The counter must move again after Dispatch, which shows the spinning thread was let run
    // after its stack was taken. If it never resumes, the test hangs here.
    while (spins.load() == after) {
    }
    stopSpinning.store(true);
    thread.join();
    EXPECT_TRUE(found);
}

TEST_F(ProcessingTest,
       WithThreadOptions256AnExceptionCaughtByTheProgramIsReportedOnceAtTheEndOfItsHandler) {
    options_->SetThreadOptions(options_->ThreadOptions() | kThreadReportCaughtAtHandlerEnd);
    pid_t raiser = 0;
    std::thread thread([&] {
        raiser = CurrentThreadID();
        try {
            throw EThreadError("caught by the program");
        } catch (const EThreadError&) {
        }
        try {
            throw EThreadError("caught again");
        } catch (const EThreadError&) {
        }
    });
    // The join also makes the raiser id written on the thread visible here.
    thread.join();
    int reports = 0;
    for (const TCall& call : recorder_.Calls()) {
        if (call.What == "HandledNotify") {
            ++reports;
            EXPECT_EQ(call.Thread, raiser);
            EXPECT_EQ(call.ExceptionThread, raiser);
        }
    }
    // Two caught throws must give two HandledNotify calls, both on the raiser's thread. No Notify
    // may appear, because neither exception went uncaught.
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(recorder_.Has("Notify"));
}

}  // namespace
}  // namespace zivovaduv::testing
