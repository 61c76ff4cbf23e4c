/*
 * Xlib helpers for the screen tests: one waits until a display accepts connections, the other
 * photographs the root window into a PNG file and counts its lit pixels, which the tests take as a
 * sign that a dialog has drawn.
 */
#include "tests/e2e/zd_viewer_screens/x_display.h"

#include <QImage>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <thread>

namespace zivovaduv {

bool WaitForDisplay(const std::string& display, int timeoutMs) {
    // Only the 50 ms sleeps are counted, so the time spent opening the display adds to timeoutMs;
    // 5000 allows up to 100 attempts.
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
    // A display that cannot be opened gives 0, the same count as an all-black picture.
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
            // Only the low 24 bits are kept as RGB and the alpha is forced opaque; any pixel that
            // is not black counts as drawn.
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            picture.setPixel(x, y, static_cast<QRgb>(0xFF000000 | pixel));
            drawn += pixel != 0 ? 1 : 0;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(connection);
    // The count is returned whether or not the PNG file was written.
    picture.save(QString::fromStdString(file));
    return drawn;
}

}  // namespace zivovaduv
