/*
 * Gives the default dialog and sending steps: the dialog closes at once, nothing is shown or sent,
 * and only termination does real work. The installed parts are kept in atomic pointers, so
 * SetReportUi and SetReportSendStep may be called while the processing reads them. A null pointer
 * makes ReportUi and ReportSendStep fall back to the static defaults.
 */
#include "exception/processing/report_side.h"

#include <atomic>

#include "exception/report/window_utils/terminate_application.h"

namespace zivovaduv {

namespace {

TReportUi defaultUi;
TReportSendStep defaultSender;
std::atomic<TReportUi*> installedUi{nullptr};
std::atomic<TReportSendStep*> installedSender{nullptr};

}  // namespace

void TReportUi::ShowExceptionDialog(TDialogRequest& request) {
    // Type 0 tells the processing the dialog is closed for good, so it does not show it again.
    request.DialogType = 0;
}

void TReportUi::ShowReproduceRequestDialog(TZivovaDuvExceptionRecord&, std::string&) {}

bool TReportUi::DialogOnScreen() const {
    return false;
}

void TReportUi::BringApplicationToFront() {}

void TReportUi::ReadyForNextReport() {}

void TReportUi::CopyTextToClipboard(const std::string&) {}

void TReportSendStep::SendReport(TSendRequest&) {}

void TReportSendStep::CheckTooManyErrors(const TZivovaDuvModuleOptions&,
                                         const std::deque<std::string>&) {}

void TReportSendStep::TerminateApplication(bool restart) {
    // The namespace qualifier calls the free function, not this method again.
    zivovaduv::TerminateApplication(restart);
}

void SetReportUi(TReportUi* ui) {
    installedUi.store(ui);
}

void SetReportSendStep(TReportSendStep* sender) {
    installedSender.store(sender);
}

TReportUi& ReportUi() {
    TReportUi* ui = installedUi.load();
    // Every reader gets a usable object, even before anything is installed.
    return ui != nullptr ? *ui : defaultUi;
}

TReportSendStep& ReportSendStep() {
    TReportSendStep* sender = installedSender.load();
    return sender != nullptr ? *sender : defaultSender;
}

}  // namespace zivovaduv
