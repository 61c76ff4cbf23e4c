#pragma once

class QDialog;

namespace velkoran {

// Runs a modal dialog and, when it closes, gives the keyboard back to the window it was shown
// over, as the system does for its owner window. The display here may leave the keyboard on no
// window at all, and the clerk's next keys would go nowhere.
int RunModal(QDialog& dialog);

}  // namespace velkoran
