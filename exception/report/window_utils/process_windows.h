#pragma once

#include <sys/types.h>

#include <cstdint>

struct _XDisplay;

// The top-level windows of a process on the X display: the rectangle they cover (the
// screenshot takes it) and bringing the program's window to the front (the processing does
// it before a report is shown). A window manager's frame counts as the process's when the
// window it holds is the process's.
namespace zivovaduv {

struct TWindowRect {
    std::int32_t Left = -1;
    std::int32_t Top = -1;
    std::int32_t Right = -1;
    std::int32_t Bottom = -1;
};

// The union of the process's visible top-level windows that are wider than 0, in screen
// coordinates; (-1, -1, -1, -1) when there is none.
TWindowRect GetProcessWindowsRect(_XDisplay* display, pid_t pid);

// On a connection of its own to the display: shows the process's topmost visible window
// (restoring it when minimised), raises it and asks the window manager to activate it.
// False without a display or when the process has no window.
bool BringApplicationToFront(pid_t pid);

}  // namespace zivovaduv
