/*
 * Runs the frozen-application watchdog on a library thread. Execute first polls the installed
 * probe until the main window is found. After that, it queues no-op probes and measures how long
 * the main thread has stayed silent. Once silence reaches FreezeTimeout seconds, it captures the
 * main thread and dispatches one EFrozenApplication report. A single watchdog lives in a
 * mutex-guarded heap slot: StartFreezeThread creates it, and StopFreezeThread deletes it, which
 * sets terminated_, wakes any Pause and joins the thread.
 */
#include "exception/capture/watchdog/freeze_thread.h"

#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "exception/base/options/module_options_ex.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/services.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/report_seam/report_seam.h"
#include "exception/capture/threads/thread_start.h"
#include "exception/capture/watchdog/thread_capture.h"

namespace zivovaduv {

namespace {

constexpr int kFrozenText = 156;
constexpr int kAliveSleeps = 5;
constexpr std::chrono::milliseconds kCaptureTimeout{500};

using TClock = std::chrono::steady_clock;

std::atomic<TFreezeProbe*> installedProbe{nullptr};

class TFreezeThread {
  public:
    // getpid serves as the main thread's id because the main thread's tid equals the process id.
    // The stack top is read once, here.
    TFreezeThread() : mainThread_(getpid()), mainStackTop_(MainThreadStackTop()) {
        // The handler and buffer are set up here, before the thread exists. If thread creation
        // fails, started_ stays false and the destructor does not join.
        PrepareThreadCapture();
        started_ = StartLibraryThread(&thread_, &TFreezeThread::Run, this) == 0;
    }
    // Ends the thread and waits for it; it answers within one probe period. Never throws:
    // it runs at the end of the process, whatever road ends it.
    ~TFreezeThread() {
        {
            std::lock_guard lock(lock_);
            terminated_ = true;
        }
        wake_.notify_all();
        // Joining is skipped when the destructor runs on the watchdog thread itself, since a
        // thread cannot join itself.
        if (started_ && !pthread_equal(thread_, pthread_self())) {
            pthread_join(thread_, nullptr);
        }
    }
    TFreezeThread(const TFreezeThread&) = delete;
    TFreezeThread& operator=(const TFreezeThread&) = delete;

  private:
    static void* Run(void* self) {
        TUnwatchedAllocations unwatched;
        auto* watchdog = static_cast<TFreezeThread*>(self);
        // The watchdog's own failures are logged, never reported as the program's.
        ExcludeThreadFromReporting(CurrentThreadID());
        CallProtected([watchdog] { watchdog->Execute(); }, "TFreezeThread.Execute");
        return nullptr;
    }

    bool Terminated() {
        std::lock_guard lock(lock_);
        return terminated_;
    }

    // Sleeps Period unless terminated first; true when terminated.
    bool Pause(std::chrono::milliseconds period) {
        std::unique_lock lock(lock_);
        // The predicate makes this return true as soon as terminated_ is set. It returns false on
        // timeout, and spurious wakeups are rechecked.
        return wake_.wait_for(lock, period, [this] { return terminated_; });
    }

    static TFreezeProbe* Probe() { return installedProbe.load(); }

    // The time-out is read on every probe, so a change takes effect at once.
    static std::optional<std::chrono::milliseconds> FreezeTimeout() {
        TZivovaDuvModuleOptions* options = Services().CurrentOptions();
        if (options == nullptr) {
            return std::nullopt;
        }
        return std::chrono::seconds(options->FreezeTimeout());
    }

    void Execute() {
        while (!Terminated()) {
            TFreezeProbe* probe = Probe();
            // FindMainWindow waits up to one period and Pause adds another, so a search costs
            // about 100 ms. Without a probe, this loop only ends when the watchdog is terminated.
            if (probe != nullptr && probe->FindMainWindow(kFreezeProbePeriod)) {
                break;
            }
            Pause(kFreezeProbePeriod);
        }
        // silentSince is the send time of the first unanswered probe of the current freeze.
        // reported keeps each freeze down to one report.
        std::optional<TClock::time_point> silentSince;
        bool reported = false;
        while (!Terminated()) {
            TFreezeProbe* probe = Probe();
            const TClock::time_point sent = TClock::now();
            const TProbeAnswer answer =
                probe != nullptr ? probe->Probe(kFreezeProbePeriod) : TProbeAnswer::NoWindow;
            if (answer != TProbeAnswer::NoAnswer) {
                silentSince.reset();
                reported = false;
                // After an answer, the next probe waits up to five periods (250 ms) and stops
                // early on termination.
                for (int i = 0; i < kAliveSleeps; ++i) {
                    if (Pause(kFreezeProbePeriod)) {
                        break;
                    }
                }
                continue;
            }
            if (!silentSince) {
                silentSince = sent;
            }
            // Keeps probes at most one period apart. For example, a probe that returned NoAnswer
            // after 20 ms is followed by a 30 ms pause.
            if (TClock::now() - sent < kFreezeProbePeriod) {
                Pause(std::chrono::duration_cast<std::chrono::milliseconds>(
                    kFreezeProbePeriod - (TClock::now() - sent)));
            }
            const std::optional<std::chrono::milliseconds> timeout = FreezeTimeout();
            // For example, with FreezeTimeout at 5 s, the report fires on the first check at least
            // 5000 ms after silentSince. The Terminated check keeps shutdown from producing a
            // report.
            if (!reported && timeout && TClock::now() - *silentSince >= *timeout && !Terminated()) {
                reported = true;
                ReportFreeze();
            }
        }
    }

    void ReportFreeze() {
        TCapturedThread mainThread;
        // When the capture fails or gives a zero program counter or stack pointer, nothing is
        // reported. Because reported is already true, this freeze is not tried again.
        if (!CaptureThread(mainThread_, mainStackTop_, kCaptureTimeout, mainThread) ||
            mainThread.ProgramCounter() == 0 || mainThread.StackPointer == 0) {
            return;
        }
        TZivovaDuvModuleOptions* options = Services().CurrentOptions();
        TCapturedReport report;
        report.ExceptionClass = kFrozenApplicationClass;
        report.Message = options != nullptr ? options->Text(kFrozenText) : std::string();
        report.ThreadId = mainThread_;
        report.Address = mainThread.ProgramCounter();
        // mainThread is local and its stack copy points into the capture buffer, so both are valid
        // only during DispatchCapturedReport.
        report.Thread = &mainThread;
        DispatchCapturedReport(report);
    }

    const pid_t mainThread_;
    const std::uintptr_t mainStackTop_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool terminated_ = false;
    pthread_t thread_{};
    bool started_ = false;
};

// The one watchdog of the process. Neither is ever destroyed: the watchdog is ended by
// StopFreezeThread alone, also when the process ends through exit while it runs.
struct TFreezeSlot {
    std::mutex Lock;
    TFreezeThread* Watchdog = nullptr;
};

TFreezeSlot& Slot() {
    static auto* slot = new TFreezeSlot;
    return *slot;
}

}  // namespace

void SetFreezeProbe(TFreezeProbe* probe) {
    installedProbe = probe;
}

void StartFreezeThread() {
    TFreezeSlot& slot = Slot();
    std::lock_guard lock(slot.Lock);
    TZivovaDuvModuleOptions* options = Services().CurrentOptions();
    // A second start while a watchdog exists does nothing. Without options, or with the freeze or
    // activation option off, none starts.
    if (slot.Watchdog != nullptr || options == nullptr || !options->FreezeActivate() ||
        !options->Activated()) {
        return;
    }
    slot.Watchdog = new TFreezeThread;
}

void StopFreezeThread() {
    TFreezeThread* stopped = nullptr;
    {
        TFreezeSlot& slot = Slot();
        std::lock_guard lock(slot.Lock);
        // Only one concurrent caller takes the watchdog. Deleting it outside the lock keeps the
        // join, which can take a probe period, from holding the slot lock.
        std::swap(stopped, slot.Watchdog);
    }
    delete stopped;
}

void ForgetFreezeThreadInChild() {
    // The watchdog's thread stayed in the parent; its object is left as it is.
    Slot().Watchdog = nullptr;
}

}  // namespace zivovaduv
