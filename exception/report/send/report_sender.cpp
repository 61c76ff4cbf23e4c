/*
 * Sends reports either on the calling thread or on detached threads. Every send holds the
 * process-wide send lock while its pipeline runs. Background threads are counted under
 * FThreadsLock, and FThreadsDone wakes WaitForBackgroundSends. The destructor waits on it, so no
 * thread uses a destroyed sender. progressDialogs is set by each constructor and cleared by each
 * destructor, and SendProgressWindowOpen answers from it.
 */
#include "exception/report/send/report_sender.h"

#include <atomic>
#include <thread>

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/internal_error.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/report/send/send_report.h"

namespace zivovaduv {

namespace {

constexpr std::uint8_t kRestart = 2;

// Process-wide: whoever starts a send, one goes out at a time.
std::mutex& SendLock() {
    // The lock is made on first use, so it exists whichever sender or thread asks first.
    static std::mutex lock;
    return lock;
}

// The dialogs of the sender made last, while it lives.
std::atomic<TSendDialogs*> progressDialogs{nullptr};

}  // namespace

TReportSender::TReportSender(TSendHost& host, TSendDialogs& dialogs,
                             std::chrono::milliseconds progressWait)
    : FHost(host), FDialogs(dialogs), FProgressWait(progressWait) {
    progressDialogs.store(&dialogs);
}

TReportSender::~TReportSender() {
    WaitForBackgroundSends();
    progressDialogs.store(nullptr);
}

void TReportSender::StartSending(const TZivovaDuvModuleOptions& options, TSendReportData data) {
    CallProtected(
        [&] {
            // Dialogs made modeless on the raising thread must be run on that thread, so such
            // reports are always sent in the foreground.
            if (data.ModelessDialogs || (options.AttachOptions() & kAttachSendInThread) == 0) {
                SendReport(options, std::move(data));
                return;
            }
            // The job is made here, before this returns: the report's screenshot is copied
            // before the next exception can save its own over it.
            SendInBackground(std::make_unique<TSendJob>(options, std::move(data)));
        },
        "StartSending");
}

bool TReportSender::SendReport(const TZivovaDuvModuleOptions& options, TSendReportData data) {
    // The job is built before the lock is taken, so its folder and screenshot copy are made at
    // once, even while another send holds the lock.
    TSendJob job(options, std::move(data));
    std::lock_guard guard(SendLock());
    return RunSendPipeline(job, FHost, FDialogs, FProgressWait);
}

void TReportSender::SendInBackground(std::unique_ptr<TSendJob> job) {
    {
        std::lock_guard guard(FThreadsLock);
        // The count goes up before the thread exists, so a WaitForBackgroundSends that starts at
        // once still waits for it.
        ++FRunningThreads;
    }
    std::thread([this, job = std::move(job)]() mutable {
        TUnwatchedAllocations unwatched;
        CallProtected(
            [&] {
                std::lock_guard guard(SendLock());
                RunSendPipeline(*job, FHost, FDialogs, FProgressWait);
                CheckTooManyErrors(job->Options());
                // The job is destroyed, removing its folder, before TerminateIfRequested may end
                // the program.
                job.reset();
                TerminateIfRequested();
            },
            "TSendThread.Execute");
        // This runs after the protected call, so the count drops and waiters are woken for every
        // thread.
        std::lock_guard guard(FThreadsLock);
        --FRunningThreads;
        FThreadsDone.notify_all();
    }).detach();
}

void TReportSender::CheckTooManyErrors(const TZivovaDuvModuleOptions& options) {
    const std::uint8_t action = options.TooManyErrorsAction();
    if (action == 0) {
        return;
    }
    const auto times = FHost.RecentExceptionTimes();
    // The number of times must equal the count exactly. With a count of 5 and 1 minute, five times
    // spanning 50 seconds ask for the action; four times ask for nothing.
    if (times.empty() || times.size() != static_cast<std::size_t>(options.TooManyErrorsCount())) {
        return;
    }
    if (times.back() - times.front() <= std::chrono::minutes(options.TooManyErrorsMinutes())) {
        FHost.SetTerminateApplication(action);
    }
}

void TReportSender::TerminateIfRequested() {
    if (const std::optional<std::uint8_t> action = FHost.RequestedTermination()) {
        // Action 2 restarts the program; any other action ends it.
        FHost.TerminateApplication(*action == kRestart);
    }
}

void TReportSender::WaitForBackgroundSends() {
    std::unique_lock guard(FThreadsLock);
    FThreadsDone.wait(guard, [this] { return FRunningThreads == 0; });
}

// Sending errors are also shown while the progress dialog is open.
bool SendProgressWindowOpen() {
    // A null pointer means that no sender is alive.
    TSendDialogs* dialogs = progressDialogs.load();
    return dialogs != nullptr && dialogs->SendProgressOpen();
}

}  // namespace zivovaduv
