#pragma once

class QEvent;

namespace velkoran {

// Return or the keypad's Enter: both move on, as Enter did on Windows.
bool IsEnterKey(int key);

// A key press of Return or Enter.
bool IsEnterPress(const QEvent* event);

// A focus event the clerk caused. A popup (a combo's list, a context menu) or another window
// (a message box) taking the focus and giving it back enters and leaves no field.
bool FocusMovedByClerk(const QEvent* event);

}  // namespace velkoran
