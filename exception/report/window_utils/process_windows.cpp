/*
 * Finds the top-level X windows of a process by their _NET_WM_PID property, both for the screen
 * rectangle they cover and for bringing one to the front. TopLevels walks the root's children in
 * stacking order. Where a child is a window manager's frame, it looks one level down for the
 * client window. GetProcessWindowsRect works on a display the caller owns, while
 * BringApplicationToFront opens and closes its own through TDisplay.
 */
#include "exception/report/window_utils/process_windows.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <vector>

namespace zivovaduv {

namespace {

// Owns one display connection and closes it when it goes out of scope; copying is deleted so the
// connection is closed only once. It holds null when no display could be opened, which callers
// must check.
class TDisplay {
  public:
    TDisplay() : display_(XOpenDisplay(nullptr)) {}
    ~TDisplay() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    TDisplay(const TDisplay&) = delete;
    TDisplay& operator=(const TDisplay&) = delete;
    Display* operator*() const { return display_; }

  private:
    Display* display_;
};

bool OwnedBy(Display* display, Window window, Atom pidAtom, pid_t pid) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                         &format, &count, &after, &data) == Success &&
                      data != nullptr && format == 32 && count == 1;
    // Xlib returns format-32 items as longs, hence the read through unsigned long; a missing or
    // wrongly typed property counts as not owned.
    const bool owned = read && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    // Freed whenever Xlib returned data, even when the type or count did not match.
    if (data != nullptr) {
        XFree(data);
    }
    return owned;
}

std::vector<Window> Children(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A failed query gives an empty list, so a window that cannot be read is simply passed over.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return {};
    }
    std::vector<Window> list(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    return list;
}

// A window right below the root, and the process's own window: the same, or the one a
// window manager's frame holds.
struct TTopLevel {
    // The root's child, which is what gets measured and raised.
    Window Top = None;
    // The window carrying the process ID; the same as Top when there is no frame.
    Window Client = None;
};

// The process's windows right below the root, bottom first.
std::vector<TTopLevel> TopLevels(Display* display, pid_t pid) {
    std::vector<TTopLevel> windows;
    // With only_if_exists set, None means no program has created the atom, so no window can carry
    // it and the list is empty.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return windows;
    }
    for (const Window top : Children(display, DefaultRootWindow(display))) {
        if (OwnedBy(display, top, pidAtom, pid)) {
            windows.push_back({top, top});
            continue;
        }
        // Only direct children of a frame are searched, and the first match counts.
        for (const Window inner : Children(display, top)) {
            if (OwnedBy(display, inner, pidAtom, pid)) {
                windows.push_back({top, inner});
                break;
            }
        }
    }
    return windows;
}

bool Viewable(Display* display, Window window, XWindowAttributes& attributes) {
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

}  // namespace

TWindowRect GetProcessWindowsRect(_XDisplay* display, pid_t pid) {
    // Left and Top start at INT32_MAX and Right and Bottom at 0, so min and max take the first
    // window's edges. For example, a window at (10,20) of 100x50 with border 1 and one at (200,0)
    // of 50x50 with border 0 give (10,0,250,72).
    TWindowRect rect{INT32_MAX, INT32_MAX, 0, 0};
    bool any = false;
    for (const TTopLevel& window : TopLevels(display, pid)) {
        XWindowAttributes attributes;
        // Only Top is measured, so a frame's decorations count; unmapped or minimised windows are
        // left out.
        if (!Viewable(display, window.Top, attributes) || attributes.width <= 0) {
            continue;
        }
        // A window right below the root stands at its own place on the screen.
        const int border = attributes.border_width;
        rect.Left = std::min(rect.Left, attributes.x);
        rect.Top = std::min(rect.Top, attributes.y);
        rect.Right = std::max(rect.Right, attributes.x + attributes.width + 2 * border);
        rect.Bottom = std::max(rect.Bottom, attributes.y + attributes.height + 2 * border);
        any = true;
    }
    return any ? rect : TWindowRect{};
}

bool BringApplicationToFront(pid_t pid) {
    TDisplay display;
    if (*display == nullptr) {
        return false;
    }
    const std::vector<TTopLevel> windows = TopLevels(*display, pid);
    if (windows.empty()) {
        return false;
    }
    // A minimised window is unmapped: mapping it again restores it.
    TTopLevel front = windows.back();
    for (auto at = windows.rbegin(); at != windows.rend(); ++at) {
        XWindowAttributes attributes;
        if (Viewable(*display, at->Top, attributes)) {
            front = *at;
            break;
        }
    }
    // Mapping the client restores it, raising the frame brings the decorated window up, and the
    // ClientMessage then asks for focus.
    XMapRaised(*display, front.Client);
    XRaiseWindow(*display, front.Top);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = front.Client;
    event.xclient.message_type = XInternAtom(*display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the window manager obeys without asking
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the redirect and notify masks, which is where a window manager
    // receives such requests.
    XSendEvent(*display, DefaultRootWindow(*display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Pushes the queued requests out before TDisplay closes the connection on return.
    XFlush(*display);
    return true;
}

}  // namespace zivovaduv
