#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// The library's own window frame and caption, drawn by the dialog itself: a band that
// darkens from its ends towards its middle, and a dark outline.
namespace zivovaduv {

inline constexpr int kOwnFrameThickness = 3;
inline constexpr int kOwnCaptionHeight = 17;

struct TCaptionColours {
    QColor Base;
    QColor Frame;
    QColor Border;
};
TCaptionColours CaptionColours(bool active);

// Caption width / 5 steps: each makes the colour 4% darker and fills a rectangle 2 pixels
// narrower on each side than the one before.
void PaintCaptionBand(QPainter& painter, const QRect& caption, bool active);

// Frame, band and title over the whole window rectangle (at the origin).
void PaintOwnFrame(QPainter& painter, const QRect& window, const QString& title, const QFont& font,
                   bool active);

// Where the band lies in a window of this size.
QRect OwnCaptionRect(const QRect& window);

}  // namespace zivovaduv
