#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "exception/report/mail/send_progress.h"
#include "exception/report/send/send_dialogs.h"
#include "exception/report/send/send_host.h"
#include "exception/report/web/send_progress.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

// How long a send waits for its progress dialog to come up before it goes on without it.
inline constexpr std::chrono::milliseconds kSendProgressWait{10000};

// The send-progress dialog of one send as its e-mail, upload and tracker steps drive it. Every
// call but Show does nothing while the dialog is closed.
class TSendProgress final : public TSendProgressWindow, public TSendProgressSink {
  public:
    // Options are the send's own, read at each Show; Modeless makes the dialog on the sending
    // thread.
    TSendProgress(TSendDialogs& dialogs, TSendHost& host, const TZivovaDuvModuleOptions& options,
                  bool modeless, std::chrono::milliseconds wait);

    // Opens the dialog when the options show one and a send mode is set, and waits for it in
    // steps of 50 ms; a dialog not up in time is given up.
    void Show(std::uint8_t flag) override;
    bool IsOpen() const override;
    void SetStatusText(const std::string& text) override;
    void SetPosition(int percent) override;
    void Close() override;
    void DestroyModeless() override;

    void ShowStatus(const std::string& text) override;
    void SetBar(std::int32_t value) override;

    // The uploads' progress: "Connecting with server...", "Connected with server." or
    // "Sending message..." on the status line, and the share sent on the bar.
    void UploadProgress(std::uint8_t step, std::uint32_t total, std::uint32_t done);

  private:
    TSendDialogs& FDialogs;
    TSendHost& FHost;
    const TZivovaDuvModuleOptions& FOptions;
    bool FModeless;
    std::chrono::milliseconds FWait;
    TSendStatus FStatus;
};

}  // namespace zivovaduv
