/*
 * Builds the screenshot tests' windows over an Xlib connection of its own. Open creates and maps
 * the form, its child control and the stranger, and marks only the form with this process's id;
 * the other methods act on those windows through the same connection. Open must be called before
 * any other method, because each of them reads the state that Open allocates.
 */
#include "tests/integration/zd_screenshot/test_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

struct TTestWindows::TState {
    Display* Connection = nullptr;
    Window Form = 0;
    Window Control = 0;
    Window Stranger = 0;

    // Border width and border colour are both zero, so each window shows only its background
    // colour over its full size.
    Window Make(Window parent, int x, int y, int width, int height, std::uint32_t color) {
        return XCreateSimpleWindow(Connection, parent, x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, color);
    }
};

bool TTestWindows::Open(const std::string& display) {
    FState = std::make_unique<TState>();
    FState->Connection = XOpenDisplay(display.c_str());
    Display* d = FState->Connection;
    if (d == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(d);
    FState->Form = FState->Make(root, 50, 40, 300, 200, kFormColor);
    FState->Control = FState->Make(FState->Form, 30, 50, 120, 25, kControlColor);
    FState->Stranger = FState->Make(root, 500, 300, 100, 100, kStrangerColor);
    // Xlib takes format-32 property data as an array of long, hence unsigned long rather than
    // pid_t.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d, FState->Form, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    for (const Window window : {FState->Form, FState->Control, FState->Stranger}) {
        XMapWindow(d, window);
    }
    // Waits until the server has processed the creates and maps, so a capture made right after
    // Open finds the windows in place.
    XSync(d, False);
    return true;
}

TTestWindows::TTestWindows() = default;

TTestWindows::~TTestWindows() {
    // Closing the connection also makes the server destroy the windows this connection created.
    if (FState && FState->Connection != nullptr) {
        XCloseDisplay(FState->Connection);
    }
}

void TTestWindows::MovePointer(int x, int y) {
    Display* d = FState->Connection;
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XSync(d, False);
}

TTestWindows::TCursor TTestWindows::Cursor() {
    TCursor cursor;
    XFixesCursorImage* image = XFixesGetCursorImage(FState->Connection);
    if (image == nullptr) {
        // On failure the cursor stays zeroed, with no pixels.
        return cursor;
    }
    cursor = {image->x, image->y, image->xhot, image->yhot, image->width, image->height, {}};
    for (int i = 0; i < image->width * image->height; ++i) {
        // XFixes hands each pixel over as an unsigned long; the 32-bit cast keeps its ARGB value.
        cursor.Pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    }
    XFree(image);
    return cursor;
}

void TTestWindows::FocusStranger() {
    XSetInputFocus(FState->Connection, FState->Stranger, RevertToParent, CurrentTime);
    XSync(FState->Connection, False);
}

void TTestWindows::DisownForm() {
    Display* d = FState->Connection;
    XDeleteProperty(d, FState->Form, XInternAtom(d, "_NET_WM_PID", False));
    XSync(d, False);
}
