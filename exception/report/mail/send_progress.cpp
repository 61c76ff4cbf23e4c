/*
 * Formats the dialog's status line as the message word, "number/count" and the text, and moves the
 * dialog's bar. The window is touched only while it is open.
 */
#include "exception/report/mail/send_progress.h"

namespace zivovaduv {

void TSendStatus::SetSendStatus(std::string_view text) {
    if (window_.IsOpen()) {
        window_.SetStatusText(messageWord_ + " " + std::to_string(number_) + "/" +
                              std::to_string(count_) + ": " + std::string(text));
    }
}

void TSendStatus::SetSendProgress(int percent) {
    if (window_.IsOpen()) {
        window_.SetPosition(percent);
    }
}

void TSendStatus::SetTransferProgress(std::size_t position, std::size_t total) {
    // A zero total is ignored; 512 of 2048 bytes sets the bar to 25.
    if (total > 0) {
        SetSendProgress(static_cast<int>(position * 100 / total));
    }
}

void TSendStatus::CloseSendDialog() {
    if (window_.IsOpen()) {
        window_.Close();
    }
}

}  // namespace zivovaduv
