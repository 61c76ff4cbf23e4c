#include "exception/report/window_utils/process_windows.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <climits>

namespace zivovaduv {

namespace {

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

bool WindowPid(Display* display, Window window, Atom pidAtom, pid_t& pid) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                         &format, &count, &after, &data) == Success &&
                      data != nullptr && format == 32 && count == 1;
    if (read) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return read;
}

std::vector<Window> TopLevels(Display* display, pid_t pid) {
    std::vector<Window> windows;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return windows;
    }
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned int i = 0; i < count; ++i) {
        pid_t owner = 0;
        if (WindowPid(display, children[i], pidAtom, owner) && owner == pid) {
            windows.push_back(children[i]);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

bool Viewable(Display* display, Window window, XWindowAttributes& attributes) {
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

}  // namespace

std::vector<unsigned long> ProcessTopLevelWindows(pid_t pid) {
    TDisplay display;
    if (*display == nullptr) {
        return {};
    }
    const std::vector<Window> windows = TopLevels(*display, pid);
    return {windows.begin(), windows.end()};
}

TWindowRect GetProcessWindowsRect(pid_t pid) {
    TDisplay display;
    if (*display == nullptr) {
        return {};
    }
    TWindowRect rect{INT32_MAX, INT32_MAX, 0, 0};
    bool any = false;
    for (const Window window : TopLevels(*display, pid)) {
        XWindowAttributes attributes;
        if (!Viewable(*display, window, attributes) || attributes.width <= 0) {
            continue;
        }
        int left = 0;
        int top = 0;
        Window child = 0;
        XTranslateCoordinates(*display, window, DefaultRootWindow(*display), 0, 0, &left, &top,
                              &child);
        const int border = attributes.border_width;
        rect.Left = std::min(rect.Left, left - border);
        rect.Top = std::min(rect.Top, top - border);
        rect.Right = std::max(rect.Right, left + attributes.width + border);
        rect.Bottom = std::max(rect.Bottom, top + attributes.height + border);
        any = true;
    }
    return any ? rect : TWindowRect{};
}

bool BringApplicationToFront(pid_t pid) {
    TDisplay display;
    if (*display == nullptr) {
        return false;
    }
    const std::vector<Window> windows = TopLevels(*display, pid);
    if (windows.empty()) {
        return false;
    }
    // A minimised window is unmapped: mapping it again restores it.
    Window front = windows.back();
    for (auto at = windows.rbegin(); at != windows.rend(); ++at) {
        XWindowAttributes attributes;
        if (Viewable(*display, *at, attributes)) {
            front = *at;
            break;
        }
    }
    XMapRaised(*display, front);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = front;
    event.xclient.message_type = XInternAtom(*display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the window manager obeys without asking
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(*display, DefaultRootWindow(*display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(*display);
    return true;
}

}  // namespace zivovaduv
