#pragma once

#include <QRect>

#include <string>
#include <string_view>

class QWidget;

// Where the detailed dialog stands and its list columns, kept in the user's settings
// (user_settings.h).
namespace zivovaduv {

struct TDialogCoordinates {
    // Left and top of the frame, width and height of the client area (without the caption).
    QRect Window;
    int WindowsState = 1;
};

// The available area of the screen that holds Widget (the primary screen without one).
QRect GetWorkArea(const QWidget* widget);

// A window of Window's size and place, with a caption CaptionHeight high above it, pulled
// back inside Work: first up or left when it passes the bottom or right, then down or right
// when it starts above or left of the area.
QRect ClampToWorkArea(const QRect& window, int captionHeight, const QRect& work);

// Width 745 and height 468 by default, centred in Work when no place is stored; clamped.
TDialogCoordinates LoadDialogCoordinates(const QRect& work, int captionHeight);
// Size and place only in the normal state; the state always.
void SaveDialogCoordinates(const TDialogCoordinates& coordinates);

int ReadColumnWidth(std::string_view key, int defaultWidth);
void WriteColumnWidth(std::string_view key, int width);

}  // namespace zivovaduv
