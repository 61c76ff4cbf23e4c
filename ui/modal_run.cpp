/*
 * Remembers the active window before exec and reactivates it afterwards. This happens only if the
 * window still exists and is visible; the QPointer becomes null if it is destroyed meanwhile.
 */
#include "ui/modal_run.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace velkoran {

int RunModal(QDialog& dialog) {
    const QPointer<QWidget> owner = QApplication::activeWindow();
    const int result = dialog.exec();
    if (owner != nullptr && owner->isVisible())
        owner->activateWindow();
    return result;
}

}  // namespace velkoran
