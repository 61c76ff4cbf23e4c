#include "exception/processing/report_side.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace zivovaduv {

namespace {

TReportUi defaultUi;
TReportSendStep defaultSender;
std::atomic<TReportUi*> installedUi{nullptr};
std::atomic<TReportSendStep*> installedSender{nullptr};

// The command line of this process, as it was started.
std::vector<std::string> OwnCommandLine() {
    std::vector<std::string> arguments;
    const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return arguments;
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

// Starts a copy of the program with the same command line in the same folder, in a session
// of its own so that it outlives this process.
void StartNewCopy() {
    std::vector<std::string> arguments = OwnCommandLine();
    if (arguments.empty()) {
        return;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
}

}  // namespace

void TReportUi::ShowExceptionDialog(TDialogRequest& request) {
    request.DialogType = 0;
}

void TReportUi::ShowReproduceRequestDialog(TZivovaDuvExceptionRecord&) {}

bool TReportUi::DialogOnScreen() const {
    return false;
}

void TReportUi::BringApplicationToFront() {}

void TReportUi::CopyTextToClipboard(const std::string&) {}

void TReportSendStep::SendReport(TSendRequest&) {}

void TReportSendStep::CheckTooManyErrors(const TZivovaDuvModuleOptions&,
                                         const std::deque<std::string>&) {}

void TReportSendStep::TerminateApplication(bool restart) {
    if (restart) {
        StartNewCopy();
    }
    _exit(1);
}

void SetReportUi(TReportUi* ui) {
    installedUi.store(ui);
}

void SetReportSendStep(TReportSendStep* sender) {
    installedSender.store(sender);
}

TReportUi& ReportUi() {
    TReportUi* ui = installedUi.load();
    return ui != nullptr ? *ui : defaultUi;
}

TReportSendStep& ReportSendStep() {
    TReportSendStep* sender = installedSender.load();
    return sender != nullptr ? *sender : defaultSender;
}

}  // namespace zivovaduv
