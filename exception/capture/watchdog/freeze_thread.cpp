#include "exception/capture/watchdog/freeze_thread.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/options/module_options_ex.h"
#include "exception/capture/report_seam/report_seam.h"
#include "exception/capture/utils/internal_error.h"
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
    TFreezeThread() : mainThread_(getpid()), mainStackTop_(MainThreadStackTop()) {
        PrepareThreadCapture();
        thread_ = std::thread([this] {
            TUnwatchedAllocations unwatched;
            // The watchdog's own failures are logged, never reported as the program's.
            ExcludeThreadFromReporting(CurrentThreadID());
            CallProtected([this] { Execute(); }, "TFreezeThread.Execute");
        });
    }
    ~TFreezeThread() {
        {
            std::lock_guard lock(lock_);
            terminated_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    TFreezeThread(const TFreezeThread&) = delete;
    TFreezeThread& operator=(const TFreezeThread&) = delete;

  private:
    bool Terminated() {
        std::lock_guard lock(lock_);
        return terminated_;
    }

    // Sleeps Period unless terminated first; true when terminated.
    bool Pause(std::chrono::milliseconds period) {
        std::unique_lock lock(lock_);
        return wake_.wait_for(lock, period, [this] { return terminated_; });
    }

    static TFreezeProbe* Probe() { return installedProbe.load(); }

    // The time-out is read on every probe, so a change takes effect at once.
    static std::optional<std::chrono::milliseconds> FreezeTimeout() {
        TZivovaDuvModuleOptions* options = OptionsSeams().CurrentOptions();
        if (options == nullptr) {
            return std::nullopt;
        }
        return std::chrono::seconds(options->FreezeTimeout());
    }

    void Execute() {
        while (!Terminated()) {
            TFreezeProbe* probe = Probe();
            if (probe != nullptr && probe->FindMainWindow(kFreezeProbePeriod)) {
                break;
            }
            Pause(kFreezeProbePeriod);
        }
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
            if (TClock::now() - sent < kFreezeProbePeriod) {
                Pause(std::chrono::duration_cast<std::chrono::milliseconds>(
                    kFreezeProbePeriod - (TClock::now() - sent)));
            }
            const std::optional<std::chrono::milliseconds> timeout = FreezeTimeout();
            if (!reported && timeout && TClock::now() - *silentSince >= *timeout && !Terminated()) {
                reported = true;
                ReportFreeze();
            }
        }
    }

    void ReportFreeze() {
        TCapturedThread mainThread;
        if (!CaptureThread(mainThread_, mainStackTop_, kCaptureTimeout, mainThread) ||
            mainThread.ProgramCounter() == 0 || mainThread.StackPointer == 0) {
            return;
        }
        TZivovaDuvModuleOptions* options = OptionsSeams().CurrentOptions();
        TCapturedReport report;
        report.ExceptionClass = kFrozenApplicationClass;
        report.Message = options != nullptr ? options->Text(kFrozenText) : std::string();
        report.ThreadId = mainThread_;
        report.Address = mainThread.ProgramCounter();
        report.Thread = &mainThread;
        DispatchCapturedReport(report);
    }

    const pid_t mainThread_;
    const std::uintptr_t mainStackTop_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool terminated_ = false;
    std::thread thread_;
};

// The one watchdog of the process.
std::mutex slotLock;
std::unique_ptr<TFreezeThread> slot;

}  // namespace

void SetFreezeProbe(TFreezeProbe* probe) {
    installedProbe = probe;
}

void StartFreezeThread() {
    std::lock_guard lock(slotLock);
    TZivovaDuvModuleOptions* options = OptionsSeams().CurrentOptions();
    if (slot || options == nullptr || !options->FreezeActivate() || !options->Activated()) {
        return;
    }
    slot = std::make_unique<TFreezeThread>();
}

void StopFreezeThread() {
    std::unique_ptr<TFreezeThread> stopped;
    {
        std::lock_guard lock(slotLock);
        stopped = std::move(slot);
    }
}

bool FreezeThreadRunning() {
    std::lock_guard lock(slotLock);
    return slot != nullptr;
}

}  // namespace zivovaduv
