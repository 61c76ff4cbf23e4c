/*
 * Implements the send pipeline's dialogs by forwarding each progress call to one
 * TViewerSendProgressWindow held for the viewer. Outcome messages go to the viewer, with the
 * library's message-box service as a fallback.
 */
#include "exception/report/send_viewer/viewer_send_dialogs.h"

#include "exception/base/utils/services.h"
#include "exception/report/send_viewer/viewer_message_box.h"

namespace zivovaduv {

TViewerSendDialogs::TViewerSendDialogs(TViewerChannel& viewer, std::string caption)
    : viewer_(viewer), progress_(viewer, std::move(caption)) {}

// The modeless argument is ignored here, because the viewer's window thread runs the dialog either
// way.
void TViewerSendDialogs::OpenSendProgress(std::uint8_t flag, bool) {
    progress_.Show(flag);
}

// Up and open are the same check, so the pipeline's poll in Show ends as soon as the viewer window
// reports open.
bool TViewerSendDialogs::SendProgressUp() {
    return progress_.IsOpen();
}

bool TViewerSendDialogs::SendProgressOpen() {
    return progress_.IsOpen();
}

void TViewerSendDialogs::SetSendStatus(const std::string& text) {
    progress_.SetStatusText(text);
}

void TViewerSendDialogs::SetSendPosition(int percent) {
    progress_.SetPosition(percent);
}

void TViewerSendDialogs::CloseSendProgress() {
    progress_.Close();
}

void TViewerSendDialogs::DestroyModelessSendProgress() {
    progress_.DestroyModeless();
}

void TViewerSendDialogs::ShowSendMessage(const std::string& caption, const std::string& text,
                                         TMessageBoxKind kind) {
    // An empty optional means the viewer could not show the box, so the service shows it instead.
    if (!ShowViewerMessageBox(viewer_, caption, text, kind)) {
        Services().MessageBox(caption, text, kind);
    }
}

}  // namespace zivovaduv
