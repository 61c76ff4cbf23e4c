/*
 * Predicates the screens' event filters share: which keys count as Enter, and whether a focus
 * change came from the clerk rather than a popup or another window.
 */
#include "ui/clerk_input.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace velkoran {

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsEnterPress(const QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           IsEnterKey(static_cast<const QKeyEvent*>(event)->key());
}

bool FocusMovedByClerk(const QEvent* event) {
    // The cast takes the event as a focus event, so callers pass only FocusIn or FocusOut.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace velkoran
