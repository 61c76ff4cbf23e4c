/*
 * Paints the window's own frame: border strips on all four sides, a caption band that darkens in
 * steps towards its middle, outlines around window and client area, and the title text.
 * PaintOwnFrame does the whole job. It places the caption with OwnCaptionRect inside the frame and
 * fills it with PaintCaptionBand, and the colours change with active.
 */
#include "exception/report/viewer/caption_band.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zivovaduv {

namespace {

int Darker(int channel) {
    // 96 per cent of the channel, rounded; 130 gives 125 (124.8 rounded).
    return std::min(255, static_cast<int>(std::lround(channel * 0.96)));
}

}  // namespace

TCaptionColours CaptionColours(bool active) {
    if (active) {
        return {QColor(130, 155, 194), QColor(64, 64, 64), QColor(128, 128, 128)};
    }
    return {QColor(151, 151, 151), QColor(48, 48, 48), QColor(96, 96, 96)};
}

QRect OwnCaptionRect(const QRect& window) {
    // The caption sits one pixel inside the frame on the top, left and right.
    return QRect(window.left() + kOwnFrameThickness + 1, window.top() + kOwnFrameThickness + 1,
                 window.width() - 2 * (kOwnFrameThickness + 1), kOwnCaptionHeight);
}

void PaintCaptionBand(QPainter& painter, const QRect& caption, bool active) {
    QColor colour = CaptionColours(active).Base;
    QRect band = caption;
    // Width / 5 steps: each darkens the colour, fills the band and trims 2 pixels from each side,
    // so the middle ends darkest. A 100-pixel caption gets 20 fills, from 100 pixels wide down to
    // 24.
    for (int step = caption.width() / 5; step > 0 && band.width() > 0; --step) {
        colour = QColor(Darker(colour.red()), Darker(colour.green()), Darker(colour.blue()));
        painter.fillRect(band, colour);
        band.adjust(2, 0, -2, 0);
    }
}

void PaintOwnFrame(QPainter& painter, const QRect& window, const QString& title, const QFont& font,
                   bool active) {
    const TCaptionColours colours = CaptionColours(active);
    const QRect inner = window.adjusted(kOwnFrameThickness, kOwnFrameThickness, -kOwnFrameThickness,
                                        -kOwnFrameThickness);
    // Saving here and restoring at the end returns the caller's pen, brush and font.
    painter.save();
    painter.fillRect(QRect(window.left(), window.top(), window.width(), kOwnFrameThickness),
                     colours.Border);
    painter.fillRect(QRect(window.left(), inner.bottom() + 1, window.width(), kOwnFrameThickness),
                     colours.Border);
    painter.fillRect(QRect(window.left(), window.top(), kOwnFrameThickness, window.height()),
                     colours.Border);
    painter.fillRect(QRect(inner.right() + 1, window.top(), kOwnFrameThickness, window.height()),
                     colours.Border);
    const QRect caption = OwnCaptionRect(window);
    // Fills the area above and around the caption with the border colour, down to one pixel below
    // the caption, before the band is painted over it.
    painter.fillRect(inner.left(), inner.top(), inner.width(), caption.bottom() + 2 - inner.top(),
                     colours.Border);
    PaintCaptionBand(painter, caption, active);
    painter.setPen(colours.Frame);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel because drawRect with a one-pixel pen covers one pixel past the
    // rectangle's width and height.
    painter.drawRect(window.adjusted(0, 0, -1, -1));
    painter.drawRect(
        QRect(inner.left(), caption.bottom() + 1, inner.width(), inner.bottom() - caption.bottom())
            .adjusted(0, 0, -1, -1));
    painter.setFont(font);
    // The text starts 4 pixels in and sits one pixel higher than the caption.
    const QRect text = caption.adjusted(4, -1, 0, -1);
    if (active) {
        painter.setPen(QColor(34, 34, 34));
        // When active, a dark copy one pixel to the right serves as a shadow under the white
        // title.
        painter.drawText(text.translated(1, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setPen(Qt::white);
    } else {
        painter.setPen(QColor(224, 224, 224));
    }
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
}

}  // namespace zivovaduv
