#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "exception/report/send/send_dialogs.h"
#include "exception/report/send/send_host.h"
#include "exception/report/send/send_job.h"
#include "exception/report/send/send_progress_window.h"

namespace zivovaduv {

// Delivers the reports of one process. Every send, in the foreground or on a sending thread
// of its own, holds the process's send lock for its whole run, so one report goes out at a
// time.
class TReportSender {
  public:
    // SendProgressWindowOpen answers from Dialogs while the sender lives.
    TReportSender(TSendHost& host, TSendDialogs& dialogs,
                  std::chrono::milliseconds progressWait = kSendProgressWait);
    // Waits for the sending threads still running.
    ~TReportSender();
    TReportSender(const TReportSender&) = delete;
    TReportSender& operator=(const TReportSender&) = delete;

    // Once per report: sends at once on this thread when dialogs are modeless here or the
    // options do not send in the background; otherwise the report, with its own copy of the
    // options and of its files, goes to a new sending thread, which after the send checks for
    // too many errors and ends the program when that was asked for; this returns at once.
    // Failures of the library's own go to the internal-error log.
    void StartSending(const TZivovaDuvModuleOptions& options, TSendReportData data);
    // The pipeline on this thread under the send lock. True when every step that ran went
    // through. Raises EZivovaDuvError when the send's folder cannot be made.
    bool SendReport(const TZivovaDuvModuleOptions& options, TSendReportData data);

    // Asks for the program's end with TooManyErrorsAction when the recent exception times
    // hold exactly TooManyErrorsCount entries within TooManyErrorsMinutes.
    void CheckTooManyErrors(const TZivovaDuvModuleOptions& options);
    // Ends or restarts the program when its end was asked for.
    void TerminateIfRequested();

    // Returns once no sending thread runs.
    void WaitForBackgroundSends();

  private:
    void SendInBackground(std::unique_ptr<TSendJob> job);

    TSendHost& FHost;
    TSendDialogs& FDialogs;
    std::chrono::milliseconds FProgressWait;
    std::mutex FThreadsLock;
    std::condition_variable FThreadsDone;
    int FRunningThreads = 0;
};

// True while the send-progress window of the sender made last is open; false once that
// sender is gone. The library's send-progress service.
bool SendProgressWindowOpen();

}  // namespace zivovaduv
