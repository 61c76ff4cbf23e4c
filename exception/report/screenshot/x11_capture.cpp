/*
 * Takes a picture of part of the screen over a new X connection opened from DISPLAY, with a mutex
 * letting one capture run at a time. The region is either the active window's top-level frame or
 * the union of this process's windows; it is cut to the screen and falls back to the whole screen.
 * The root window's pixels are read with XGetImage and converted to 0xRRGGBB using the image's
 * colour masks. The focus rectangle is then moved from screen to picture coordinates and framed,
 * and the pointer's cursor is drawn in through XFixes.
 */
#include "exception/report/screenshot/x11_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "exception/report/screenshot/image_marks.h"
#include "exception/report/window_utils/process_windows.h"

namespace zivovaduv {

namespace {

// Windows may vanish while they are looked at; their errors must not end the program, as
// Xlib's own handler would.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Installs IgnoreXError for its lifetime and puts back whatever handler was there before, also
// when an exception leaves the scope.
class TErrorHandlerScope {
  public:
    TErrorHandlerScope() : FPrevious(XSetErrorHandler(IgnoreXError)) {}
    ~TErrorHandlerScope() { XSetErrorHandler(FPrevious); }

  private:
    int (*FPrevious)(Display*, XErrorEvent*);
};

// Deleters that let unique_ptr release each Xlib resource with its own free call.
struct TDisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct TXFree {
    void operator()(void* data) const { XFree(data); }
};
struct TImageDestroy {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// The result can be empty or inverted when the rectangles do not overlap, which Usable detects.
// Example: {-10,0,100,50} with the screen {0,0,1920,1080} gives {0,0,100,50}.
TScreenRect Intersect(const TScreenRect& a, const TScreenRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool Usable(const TScreenRect& rect) {
    return rect.Right > rect.Left && rect.Bottom > rect.Top;
}

// Reads only the first 32-bit item of the property, with no delete. Xlib returns format-32 data as
// C longs, which is why an unsigned long is read. It gives nothing on a failed request, a wrong
// type or format, or an empty value.
std::optional<unsigned long> CardinalProperty(Display* display, Window window, Atom property,
                                              Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format,
                           &count, &remaining, &data) != Success) {
        return std::nullopt;
    }
    std::unique_ptr<unsigned char, TXFree> owned(data);
    if (actualType != type || format != 32 || count < 1 || data == nullptr) {
        return std::nullopt;
    }
    return *reinterpret_cast<unsigned long*>(data);
}

// The window's ancestor right below the root: the frame a window manager put around it.
Window TopLevel(Display* display, Window root, Window window) {
    // Climbs one parent per XQueryTree call; a failed query, None, or the root itself gives None.
    // The children list is freed at every step.
    while (window != None && window != root) {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &count) == 0) {
            return None;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
    return None;
}

std::optional<TScreenRect> ViewableRect(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    // For a child of the root, x and y are its outer corner on the screen and width and height
    // leave out the border. Example: x=100, y=50, 200x100, border 1 gives {100,50,302,152}.
    const int border = attributes.border_width;
    return TScreenRect{attributes.x, attributes.y, attributes.x + attributes.width + 2 * border,
                       attributes.y + attributes.height + 2 * border};
}

Window ActiveWindow(Display* display, Window root) {
    // With only_if_exists set to True no atom is created. When the server has no such atom, or the
    // property is missing or None, the keyboard focus is used instead.
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (active != None) {
        if (const auto window = CardinalProperty(display, root, active, XA_WINDOW);
            window && *window != None) {
            return static_cast<Window>(*window);
        }
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot is not a window, so it is turned into None and the caller falls back to the
    // whole screen.
    return focus == PointerRoot ? None : focus;
}

// The union of this process's visible top-level windows.
std::optional<TScreenRect> ProcessWindowsRect(Display* display) {
    const TWindowRect rect = GetProcessWindowsRect(display, getpid());
    // All four edges negative is how the helper reports that no window was found.
    if (rect.Left < 0 && rect.Top < 0 && rect.Right < 0 && rect.Bottom < 0) {
        return std::nullopt;
    }
    return TScreenRect{rect.Left, rect.Top, rect.Right, rect.Bottom};
}

// Scales the field under Mask to 0..255. A 5-bit field (mask 0xF800) holding 16 gives 16*255/31 =
// 131, and 31 gives 255. A 10-bit field keeps its top 8 bits, so 1023 >> 2 gives 255.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    return bits >= 8 ? static_cast<std::uint32_t>(value >> (bits - 8))
                     : static_cast<std::uint32_t>(value * 255 / ((1ul << bits) - 1));
}

// Reads pixels one at a time with XGetPixel, row by row, so any depth or byte order the XImage
// describes is handled; there is no alpha byte.
TRgbImage ToRgb(XImage* image, int width, int height) {
    TRgbImage rgb{width, height, {}};
    rgb.Pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb.Pixels[static_cast<std::size_t>(y) * width + x] =
                Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
                Channel(pixel, image->blue_mask);
        }
    }
    return rgb;
}

void DrawCursorOf(Display* display, TScreenshotCapture& capture) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        return;
    }
    // The image holds the pointer's position and the cursor's hotspot, both in screen coordinates.
    std::unique_ptr<XFixesCursorImage, TXFree> cursor(XFixesGetCursorImage(display));
    if (!cursor || cursor->pixels == nullptr) {
        return;
    }
    // The server hands the pixels out as longs, one 32-bit value in each.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(cursor->width) * cursor->height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint32_t>(cursor->pixels[i]);
    }
    // The top left corner is the pointer minus the hotspot minus the picture's origin. A pointer
    // at (500,300) with hotspot (4,2) and origin (400,200) is drawn at (96,98).
    DrawCursor(capture.Image, cursor->x - cursor->xhot - capture.OriginX,
               cursor->y - cursor->yhot - capture.OriginY, cursor->width, cursor->height,
               pixels.data());
}

}  // namespace

TX11CaptureResult CaptureX11(TCaptureRegion region, const std::optional<TScreenRect>& focusRect) {
    TX11CaptureResult result;
    const char* name = std::getenv("DISPLAY");
    // Without a DISPLAY name, no connection is tried.
    if (name == nullptr || name[0] == '\0') {
        result.Result = TScreenshotResult::NoDisplay;
        return result;
    }
    // The error handler is process-wide: one capture changes it at a time.
    static std::mutex captureLock;
    // The lock is taken before the handler is swapped. Locals are destroyed in reverse order, so
    // the connection closes while the ignoring handler is still installed, and the lock is
    // released last.
    std::lock_guard<std::mutex> guard(captureLock);
    TErrorHandlerScope errors;
    std::unique_ptr<Display, TDisplayClose> display(XOpenDisplay(name));
    if (!display) {
        result.Result = TScreenshotResult::NoDisplay;
        return result;
    }
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    const TScreenRect screen{0, 0, DisplayWidth(d, DefaultScreen(d)),
                             DisplayHeight(d, DefaultScreen(d))};

    std::optional<TScreenRect> wanted;
    // When no top-level window is found, Wanted stays empty and the whole screen is taken.
    if (region == TCaptureRegion::ActiveWindow) {
        if (const Window top = TopLevel(d, root, ActiveWindow(d, root)); top != None) {
            wanted = ViewableRect(d, top);
        }
    } else {
        wanted = ProcessWindowsRect(d);
    }
    // A region that lies entirely off the screen leaves an unusable intersection, so the whole
    // screen is used instead.
    TScreenRect rect = wanted ? Intersect(*wanted, screen) : screen;
    if (!Usable(rect)) {
        rect = screen;
    }
    // These lines make width and height at least 1 for XGetImage, even if the screen's own size
    // were zero.
    rect.Right = std::max(rect.Right, rect.Left + 1);
    rect.Bottom = std::max(rect.Bottom, rect.Top + 1);
    const int width = rect.Right - rect.Left;
    const int height = rect.Bottom - rect.Top;

    std::unique_ptr<XImage, TImageDestroy> image(
        XGetImage(d, root, rect.Left, rect.Top, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap));
    // Result still holds its default, Failed.
    if (!image) {
        return result;
    }
    result.Capture.Image = ToRgb(image.get(), width, height);
    result.Capture.OriginX = rect.Left;
    result.Capture.OriginY = rect.Top;
    if (focusRect) {
        // DrawFocusFrames leaves out any part of the frames outside the picture, so a focus
        // rectangle outside the region is harmless.
        DrawFocusFrames(result.Capture.Image,
                        {focusRect->Left - rect.Left, focusRect->Top - rect.Top,
                         focusRect->Right - rect.Left, focusRect->Bottom - rect.Top});
    }
    DrawCursorOf(d, result.Capture);
    result.Result = TScreenshotResult::Captured;
    return result;
}

}  // namespace zivovaduv
