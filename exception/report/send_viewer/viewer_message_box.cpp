/*
 * Asks the viewer to show a message box with the given caption, text and kind, and turns its
 * answer into yes or no; an empty result means the viewer is not running or returned no outcome.
 */
#include "exception/report/send_viewer/viewer_message_box.h"

namespace zivovaduv {

std::optional<bool> ShowViewerMessageBox(TViewerChannel& viewer, const std::string& caption,
                                         const std::string& text, TMessageBoxKind kind) {
    if (!viewer.Running()) {
        return std::nullopt;
    }
    TViewerShowRequest request;
    request.Head.DialogKind = static_cast<std::uint8_t>(TViewerDialogKind::MessageBox);
    request.Head.BoxKind = static_cast<std::uint8_t>(kind);
    request.Texts[kFieldCaption] = caption;
    request.Texts[kFieldMessage] = text;
    const std::optional<TViewerOutcome> outcome = viewer.Show(request, {});
    if (!outcome) {
        return std::nullopt;
    }
    // Any nonzero answer counts as yes.
    return outcome->Head.Answer != 0;
}

}  // namespace zivovaduv
