#pragma once

#include <functional>
#include <memory>

#include "exception/report/viewer/send_progress_dialog.h"
#include "exception/report/viewer_channel/viewer_messages.h"

class QWidget;

// The viewer's side of the channel: shows what arrives and answers with the user's choices.
namespace zivovaduv {

// Told of each dialog or message box just before it waits for the user.
using TDialogShownHook = std::function<void(QWidget* dialog)>;

// Shows the dialog a request asks for and waits for the user.
TViewerOutcome RunViewerRequest(const TViewerShowRequest& request,
                                const std::function<bool()>& onCustomButton,
                                const TDialogShownHook& onDialogShown = {});

class TViewerSession : public QObject {
    Q_OBJECT
  public:
    explicit TViewerSession(int socket, TDialogShownHook onDialogShown = {});

  private:
    void ReadPackets();
    void Handle(const TViewerPacket& packet);
    bool AskCustomButton();

    int socket_;
    TDialogShownHook onDialogShown_;
    TViewerMessageReader reader_;
    std::unique_ptr<TSendProgressDialogWindow> progress_;
};

}  // namespace zivovaduv

namespace zivovaduv {

// The viewer program: "--channel FD" names the channel's descriptor; shows what arrives until
// the program's end of the channel closes. 2 without a channel.
int RunViewerProgram(int argc, char* argv[], TDialogShownHook onDialogShown = {});

}  // namespace zivovaduv
