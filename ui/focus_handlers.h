#pragma once

#include <functional>

class QWidget;

namespace velkoran {

// The control's entry and exit handlers: the focus coming to it from another control of the
// window, and leaving it for another. The control's own popup (a combo's list, a context menu)
// taking the focus and giving it back is neither; nor is the window losing and regaining its
// activation, as when a message box opens over it and closes. A control that gets the focus as
// the window comes back is entered (and the one left active before is left) only when it keeps
// the focus; a control that loses the focus without having been entered is not left. Either
// handler may be empty.
void ConnectEnterExit(QWidget* control, std::function<void()> onEnter,
                      std::function<void()> onExit);

// A control the clerk is in takes the colour of tooltips (clInfoBk), and the window's colour
// (clWindow) again when the clerk leaves it; a combo without an edit box paints its face in
// the button colour, which changes with it.
void ColourEntered(QWidget* control, bool entered);

// A panel of the window that hides with the focus inside gives the focus to the window itself,
// as the focus would go nowhere on Windows: Qt would hand it to the next control of the chain
// and run that control's entry handler for nothing. Covers the panels made before and after.
void FocusWindowWhenPanelsHide(QWidget* window, QWidget* panelsParent);

}  // namespace velkoran
