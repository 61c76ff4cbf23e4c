#pragma once

#include <functional>
#include <memory>

#include "exception/report/viewer/send_progress_dialog.h"
#include "exception/report/viewer_channel/viewer_messages.h"

// The viewer's side of the channel: shows what arrives and answers with the user's choices.
namespace zivovaduv {

// Shows the dialog a request asks for and waits for the user.
TViewerOutcome RunViewerRequest(const TViewerShowRequest& request,
                                const std::function<bool()>& onCustomButton);

class TViewerSession : public QObject {
    Q_OBJECT
  public:
    explicit TViewerSession(int socket);

  private:
    void ReadPackets();
    void Handle(const TViewerPacket& packet);
    bool AskCustomButton();

    int socket_;
    TViewerMessageReader reader_;
    std::unique_ptr<TSendProgressDialogWindow> progress_;
};

}  // namespace zivovaduv
