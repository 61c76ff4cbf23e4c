/*
 * Xlib helpers for tests on a private X display: they wait for its server, save the screen as a
 * picture, and create and list top-level windows. A connection is handed out as an untyped
 * pointer; callers pass it back to the window functions and finally to CloseTestConnection.
 */
#include "tests/support/x_display/x_display.h"

#include <QImage>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
// clang-format on

#include <chrono>
#include <thread>

namespace zivovaduv {

bool WaitForDisplay(const std::string& display, int timeoutMs) {
    // Tries once every 50 ms: a timeout of 1000 makes at most 20 attempts, and one of 0 or less
    // makes none and returns false at once.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (Display* connection = XOpenDisplay(display.c_str())) {
            XCloseDisplay(connection);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int SaveDisplayPicture(const std::string& display, const std::string& file) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return 0;
    }
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes;
    XGetWindowAttributes(connection, root, &attributes);
    XImage* image =
        XGetImage(connection, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    int drawn = 0;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            // Keeps the low 24 bits of each pixel, which Format_RGB32 reads as red, green and
            // blue, and makes alpha opaque; drawn counts every pixel that is not pure black.
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            picture.setPixel(x, y, static_cast<QRgb>(0xFF000000 | pixel));
            drawn += pixel != 0 ? 1 : 0;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(connection);
    picture.save(QString::fromStdString(file));
    // So 0 stands both for an all-black screen and for a display that could not be opened.
    return drawn;
}

void* OpenTestConnection(const std::string& display) {
    return XOpenDisplay(display.c_str());
}

void CloseTestConnection(void* connection) {
    XCloseDisplay(static_cast<Display*>(connection));
}

unsigned long CreateTestWindow(void* connection, int left, int top, int width, int height, long pid,
                               bool mapped) {
    auto* display = static_cast<Display*>(connection);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), left, top,
                                              static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
    const unsigned long value = static_cast<unsigned long>(pid);
    // Xlib takes format-32 property data as longs, so the pid is passed as an unsigned long
    // whatever the width of long.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    if (mapped) {
        XMapWindow(display, window);
    }
    // XSync waits until the server has made and, if asked, mapped the window, so another
    // connection sees it once this returns.
    XSync(display, False);
    return window;
}

std::vector<unsigned long> StackingOrder(void* connection) {
    auto* display = static_cast<Display*>(connection);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists the root's direct children bottom to top, so the last id is the topmost
    // window.
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    std::vector<unsigned long> order(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    return order;
}

}  // namespace zivovaduv
