#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

// The top-level windows of a process on the X display: which there are, the rectangle they
// cover, and bringing the program's window to the front. Without a display every answer is
// empty.
namespace zivovaduv {

struct TWindowRect {
    std::int32_t Left = -1;
    std::int32_t Top = -1;
    std::int32_t Right = -1;
    std::int32_t Bottom = -1;
};

// The top-level windows marked with the process's id (_NET_WM_PID), bottom first.
std::vector<unsigned long> ProcessTopLevelWindows(pid_t pid);

// The union of the process's visible top-level windows that are wider than 0; (-1, -1, -1, -1)
// when there is none.
TWindowRect GetProcessWindowsRect(pid_t pid);

// Shows the process's topmost visible window (restoring it when minimised), raises it and
// asks the window manager to activate it. False when the process has no window.
bool BringApplicationToFront(pid_t pid);

}  // namespace zivovaduv
