/*
 * Keeps the detailed dialog's size, place, window state and list column widths in the Coordinates
 * section of the user settings file, and pulls a loaded window back inside the screen's work area.
 * Every read goes through ReadNumber, which returns the caller's default when the stored text is
 * missing, is not a number, or falls outside the allowed range.
 */
#include "exception/report/viewer/dialog_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <limits>

#include "exception/base/utils/ini_file.h"
#include "exception/report/sysinfo/user_settings.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kCoordinates = "Coordinates";

// What a screen of today can hold, with room for several monitors side by side.
constexpr int kLargestSize = 32767;
constexpr int kFarthestPlace = 32767;

// A number outside [Min, Max] is taken as absent: a hand-edited file must not put the dialog
// off every screen, nor make the arithmetic of its place overflow.
int ReadNumber(std::string_view key, int defaultValue, int min, int max) {
    // A missing key reads as empty text, which strtol cannot parse, so the default is used. Text
    // such as "12px" reads as 12, because characters after the digits are ignored.
    const std::string text = ReadZivovaDuvIniString(UserSettingsFile(), kCoordinates, key, "");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() || value < min || value > max ? defaultValue
                                                             : static_cast<int>(value);
}

int ReadSize(std::string_view key, int defaultValue) {
    return ReadNumber(key, defaultValue, 1, kLargestSize);
}

int ReadPlace(std::string_view key, int defaultValue) {
    return ReadNumber(key, defaultValue, -kFarthestPlace, kFarthestPlace);
}

void WriteNumber(std::string_view key, int value) {
    WriteZivovaDuvIniString(UserSettingsFile(), kCoordinates, key, std::to_string(value));
}

}  // namespace

QRect GetWorkArea(const QWidget* widget) {
    QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, a 1024 by 768 area at the origin is assumed.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Example: for a work area 1920 by 1040 at the origin, a window 468 high at top 900 passes the
// bottom (1368 > 1040) and moves up to 572. A window taller than the area ends at the area's top,
// because the top check runs last.
QRect ClampToWorkArea(const QRect& window, int captionHeight, const QRect& work) {
    QRect placed = window;
    if (placed.top() + placed.height() + captionHeight > work.bottom() + 1) {
        placed.moveTop(work.bottom() + 1 - (placed.height() + captionHeight));
    }
    if (placed.left() + placed.width() > work.right() + 1) {
        placed.moveLeft(work.right() + 1 - placed.width());
    }
    if (placed.top() < work.top()) {
        placed.moveTop(work.top());
    }
    if (placed.left() < work.left()) {
        placed.moveLeft(work.left());
    }
    return placed;
}

TDialogCoordinates LoadDialogCoordinates(const QRect& work, int captionHeight) {
    const int width = ReadSize("Width", 745);
    const int height = ReadSize("Height", 468);
    // The default place centres the window, using the width and height already read.
    const int left = ReadPlace("Left", work.left() + (work.width() - width) / 2);
    const int top = ReadPlace("Top", work.top() + (work.height() - height - captionHeight) / 2);
    TDialogCoordinates coordinates;
    coordinates.Window = ClampToWorkArea(QRect(left, top, width, height), captionHeight, work);
    // Any integer is accepted as the state, with 1 by default.
    coordinates.WindowsState = ReadNumber("WindowsState", 1, std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max());
    return coordinates;
}

void SaveDialogCoordinates(const TDialogCoordinates& coordinates) {
    // In any other state the stored size and place stay as last written in the normal state.
    if (coordinates.WindowsState == 1) {
        WriteNumber("Width", coordinates.Window.width());
        WriteNumber("Height", coordinates.Window.height());
        WriteNumber("Left", coordinates.Window.left());
        WriteNumber("Top", coordinates.Window.top());
    }
    WriteNumber("WindowsState", coordinates.WindowsState);
}

// Column widths may be 0, unlike window sizes.
int ReadColumnWidth(std::string_view key, int defaultWidth) {
    return ReadNumber(key, defaultWidth, 0, kLargestSize);
}

void WriteColumnWidth(std::string_view key, int width) {
    WriteNumber(key, width);
}

}  // namespace zivovaduv
