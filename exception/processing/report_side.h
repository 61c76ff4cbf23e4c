#pragma once

#include <deque>
#include <string>

#include "exception/processing/exception_record.h"
#include "exception/report/text/report_data.h"

// The steps of the processing road that other parts of the library plug in: the dialogs and
// the sending. Each starts with a default fit for a program without them: no dialog is
// shown, nothing is sent, and termination or restart is done here.
namespace zivovaduv {

// One showing of the exception dialog.
struct TDialogRequest {
    explicit TDialogRequest(TZivovaDuvExceptionRecord& record) : Record(record) {}
    TZivovaDuvExceptionRecord& Record;
    // In: the working dialog type (1 message box, 2 error-report dialog, 3 detailed dialog).
    // Out: 0 when the dialog is closed for good, else the type to show again.
    int DialogType = 0;
    bool FirstCall = true;
    std::string Message;            // the report message or a filter's replacement
    int ExceptionCount = 0;         // exceptions reported in this process
    bool SendChosen = false;        // in/out: the user wants the report sent
    bool AttachScreenshot = false;  // in/out
    bool CopyToClipboard = false;   // out: the user chose to copy the report
    std::string ReproduceText;      // out: the user's steps to reproduce the error
    // The report's parts that the detailed dialog's pages show: its text and the data its
    // tables were written from (null when there is no report yet).
    const TReportData* Report = nullptr;
    std::string GeneralText;    // version line and general sections
    std::string AssemblerText;  // the dump around the exception address
    std::string CPUText;        // registers, stack and memory dump
};

class TReportUi {
  public:
    virtual ~TReportUi() = default;
    // Runs on the processing worker. Default: closes at once (DialogType 0).
    virtual void ShowExceptionDialog(TDialogRequest& request);
    // Asks the user how to reproduce the error; the processing calls it only when the options
    // and the report want the question. ReproduceText comes in as the exception dialog left it
    // and goes out with the user's answer. Default: nothing.
    virtual void ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record,
                                            std::string& reproduceText);
    // True while a dialog or message box of the report is on the screen; the waiting main
    // thread then runs the main-thread pump (SetMainThreadPump). Default: false.
    virtual bool DialogOnScreen() const;
    // Runs on the raising thread. Default: nothing.
    virtual void BringApplicationToFront();
    // A report is done and the program goes on: the dialogs are made ready for the next
    // report. Not called on the road of a fault. Default: nothing.
    virtual void ReadyForNextReport();
    virtual void CopyTextToClipboard(const std::string& text);
};

// What the sending step receives. The screenshot goes with the report when one was saved
// for it (the user may have unticked it).
struct TSendRequest {
    TSendRequest(TZivovaDuvExceptionRecord& record, std::string text)
        : Record(record), TextToSend(std::move(text)) {}
    TZivovaDuvExceptionRecord& Record;
    std::string TextToSend;     // the report, or the whole log when the options attach it
    std::string ReproduceText;  // the user's steps to reproduce, for the XML copy
    // The processing runs on the raising thread: the send runs there too, its dialogs
    // modeless.
    bool ModelessDialogs = false;
};

class TReportSendStep {
  public:
    virtual ~TReportSendStep() = default;
    // Starts the sending chosen by the options. Default: nothing is sent.
    virtual void SendReport(TSendRequest& request);
    // Asks to end the program once too many errors came in a short time; RecentTimes holds
    // the times of the latest reports, oldest first. Default: nothing.
    virtual void CheckTooManyErrors(const TZivovaDuvModuleOptions& options,
                                    const std::deque<std::string>& recentTimes);
    // The terminate-or-restart step after a report: when termination was requested the
    // program ends (exit code 1), restarting first when Restart is set.
    virtual void TerminateApplication(bool restart);
};

// The installed parts; null puts the default back. They must outlive their installation.
void SetReportUi(TReportUi* ui);
void SetReportSendStep(TReportSendStep* sender);
TReportUi& ReportUi();
TReportSendStep& ReportSendStep();

}  // namespace zivovaduv
