#pragma once

#include <cstdint>
#include <string>

#include "exception/base/utils/services.h"

namespace zivovaduv {

// What the send pipeline shows the user: the send-progress dialog ("Send.") and the message
// boxes of the outcome. The report viewer provides the real one; every call comes from the
// sending thread.
class TSendDialogs {
  public:
    virtual ~TSendDialogs() = default;

    // Opens the send-progress dialog: modal in a thread of its own, or, with Modeless, created
    // on the calling thread. Flag 0 centres it in the work area, 1 keeps it in front.
    virtual void OpenSendProgress(std::uint8_t flag, bool modeless) = 0;
    // True once the dialog has come up (it took the focus for the first time).
    virtual bool SendProgressUp() = 0;
    // True while its window exists.
    virtual bool SendProgressOpen() = 0;
    // The status line and the bar (0..100).
    virtual void SetSendStatus(const std::string& text) = 0;
    virtual void SetSendPosition(int percent) = 0;
    // Asks the dialog to close (its private close message).
    virtual void CloseSendProgress() = 0;
    // Destroys the dialog when it runs modeless on the calling thread.
    virtual void DestroyModelessSendProgress() = 0;

    // A task-modal, top-most message box with an OK button.
    virtual void ShowSendMessage(const std::string& caption, const std::string& text,
                                 TMessageBoxKind kind) = 0;
};

}  // namespace zivovaduv
