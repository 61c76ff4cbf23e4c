#pragma once

#include <atomic>

#include "exception/processing/report_side.h"
#include "exception/report/send/report_sender.h"

// The sending step of the processing road: the report goes out through the send pipeline,
// whose events and program-wide state are the processing's own.
namespace zivovaduv {

class TPipelineSendStep final : public TReportSendStep, private TSendHost, private TSendDialogs {
  public:
    TPipelineSendStep();
    ~TPipelineSendStep() override;

    // The dialogs of the send, once the program has a way to show them; null puts back
    // sending without any window.
    void SetSendDialogs(TSendDialogs* dialogs);

    void SendReport(TSendRequest& request) override;
    void CheckTooManyErrors(const TZivovaDuvModuleOptions& options,
                            const std::deque<std::string>& recentTimes) override;
    void TerminateApplication(bool restart) override;

  private:
    // TSendHost.
    void ActionNotify(TZivovaDuvActionType action, bool& execute,
                      TZivovaDuvModuleOptions& options) override;
    void ErrorNotify(TZivovaDuvActionType action, bool& retry,
                     TZivovaDuvModuleOptions& options) override;
    void AttachedFilesRequest(std::vector<std::string>& files,
                              TZivovaDuvModuleOptions& options) override;
    std::vector<std::string> CustomWebFieldsRequest(TZivovaDuvModuleOptions& options) override;
    bool WindowsMayBeShown() override;
    void CopyTextToClipboard(const std::string& text) override;
    void SetTerminateApplication(std::uint8_t action) override;
    std::optional<std::uint8_t> RequestedTermination() override;
    std::vector<std::chrono::system_clock::time_point> RecentExceptionTimes() override;

    // TSendDialogs: on to the program's dialogs; without them nothing is shown and messages
    // go to the standard error.
    void OpenSendProgress(std::uint8_t flag, bool modeless) override;
    bool SendProgressUp() override;
    bool SendProgressOpen() override;
    void SetSendStatus(const std::string& text) override;
    void SetSendPosition(int percent) override;
    void CloseSendProgress() override;
    void DestroyModelessSendProgress() override;
    void ShowSendMessage(const std::string& caption, const std::string& text,
                         TMessageBoxKind kind) override;

    std::atomic<TSendDialogs*> dialogs_{nullptr};
    TReportSender sender_;
};

}  // namespace zivovaduv
