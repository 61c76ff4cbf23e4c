#pragma once

#include <string>

#include "exception/report/send/send_dialogs.h"
#include "exception/report/viewer_channel/viewer_channel.h"

namespace zivovaduv {

// The send pipeline's dialogs shown by the report viewer. The progress dialog lives on the
// viewer's own window thread whether the send asks for it modal or modeless, so no thread of
// the program runs it and a frozen main thread never holds it up; modeless only decides who
// destroys it. The dialog counts as up once the viewer has been told to show it.
class TViewerSendDialogs final : public TSendDialogs {
  public:
    // Caption: the progress dialog's caption (customised text 110, "Send.").
    TViewerSendDialogs(TViewerChannel& viewer, std::string caption);

    void OpenSendProgress(std::uint8_t flag, bool modeless) override;
    bool SendProgressUp() override;
    bool SendProgressOpen() override;
    void SetSendStatus(const std::string& text) override;
    void SetSendPosition(int percent) override;
    void CloseSendProgress() override;
    void DestroyModelessSendProgress() override;

    // Shown by the viewer; when it is gone, by the library's message-box service.
    void ShowSendMessage(const std::string& caption, const std::string& text,
                         TMessageBoxKind kind) override;

  private:
    TViewerChannel& viewer_;
    TViewerSendProgressWindow progress_;
};

}  // namespace zivovaduv
