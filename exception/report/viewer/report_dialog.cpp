/*
 * Gives every report dialog its shared behaviour. The constructor copies the request's choices
 * into the outcome and starts two timers: one counts auto-close seconds, the other keeps the
 * window raised. An application-wide event filter restarts the count on input, and paintEvent
 * marks the dialog as drawn so showEvent's later check can end a dialog that never appeared. With
 * the own-look option and the subclass's consent, the dialog drops the system frame and paints and
 * drags its own caption band. Subclasses end through Finish, which stores the working type before
 * accepting.
 */
#include "exception/report/viewer/report_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "exception/base/options/option_bits.h"
#include "exception/report/viewer/caption_band.h"

namespace zivovaduv {

TReportDialog::TReportDialog(const TViewerShowRequest& request, bool ownCaptionAllowed,
                             QWidget* parent)
    : QDialog(parent), request_(request) {
    // Both conditions are needed: a subclass that passes false keeps the system frame even when
    // the request asks for the own look.
    ownCaption_ = ownCaptionAllowed && (request.Head.DialogOptions & kDialogOwnLook) != 0;
    if (ownCaption_) {
        setWindowFlag(Qt::FramelessWindowHint, true);
    }
    // The outcome starts from the request's choices, so a dialog closed without a button still
    // reports them.
    outcome_.Head.WorkingType = request.Head.WorkingType;
    outcome_.Head.SendChosen = request.Head.SendChosen;
    outcome_.Head.AttachScreenshot = request.Head.AttachScreenshot;
    if ((request.Head.DialogOptions & kDialogTopMost) != 0) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // The colours follow the option alone, so a dialog that keeps the system frame still gets the
    // same face colour.
    if ((request.Head.DialogOptions & kDialogOwnLook) != 0) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, FaceColour());
        colours.setColor(QPalette::Button, FaceColour());
        setPalette(colours);
    }
    // With zero seconds the timer never starts and the dialog never closes by itself.
    if (request.Head.AutoCloseSeconds > 0) {
        autoClose_.setInterval(1000);
        connect(&autoClose_, &QTimer::timeout, this, &TReportDialog::AutoCloseTick);
        autoClose_.start();
    }
    keepInFront_.setInterval(10);
    connect(&keepInFront_, &QTimer::timeout, this, &TReportDialog::KeepInFront);
    keepInFront_.start();
    // Filtering the whole application lets input on any child widget reach eventFilter, not only
    // input sent to the dialog itself.
    qApp->installEventFilter(this);
}

QColor TReportDialog::FaceColour() const {
    return (request_.Head.DialogOptions & kDialogOwnLook) != 0
               ? QColor(212, 208, 200)
               : QApplication::palette().color(QPalette::Window);
}

void TReportDialog::AutoCloseTick() {
    ++autoCloseCount_;
    // With AutoCloseSeconds at 30, the thirtieth tick after the last input closes the dialog.
    if (request_.Head.AutoCloseSeconds > 0 && autoCloseCount_ >= request_.Head.AutoCloseSeconds) {
        autoClose_.stop();
        close();
    }
}

bool TReportDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // Only input to a widget inside this dialog's window counts; the event is always
            // passed on, never swallowed.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && widget->window() == this) {
                autoCloseCount_ = 0;
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void TReportDialog::paintEvent(QPaintEvent* event) {
    // Set before drawing, so the check started in showEvent sees the dialog as shown.
    outcome_.Head.Painted = 1;
    QDialog::paintEvent(event);
    if (ownCaption_) {
        QPainter painter(this);
        QFont caption = font();
        caption.setBold(true);
        // Drawn after the base paint, so the frame and caption lie over the dialog's background.
        PaintOwnFrame(painter, rect(), windowTitle(), caption, isActiveWindow());
    }
}

QMargins TReportDialog::ClientMargins() const {
    if (!ownCaption_) {
        return {};
    }
    // The top margin also holds the caption band and a two-pixel gap below it.
    return {kOwnFrameThickness, kOwnFrameThickness + kOwnCaptionHeight + 2, kOwnFrameThickness,
            kOwnFrameThickness};
}

QRect TReportDialog::Client() const {
    return rect().marginsRemoved(ClientMargins());
}

void TReportDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The frame is painted with the active state, so a change of activation needs a repaint.
    if (ownCaption_ && event->type() == QEvent::ActivationChange) {
        update();
    }
}

// Without a system caption the band moves the window.
void TReportDialog::mousePressEvent(QMouseEvent* event) {
    if (ownCaption_ && event->button() == Qt::LeftButton &&
        OwnCaptionRect(rect()).contains(event->position().toPoint())) {
        // Keeps the cursor's offset from the window's corner so the window follows without
        // jumping; the press is not passed on.
        dragFrom_ = event->globalPosition().toPoint() - pos();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TReportDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_) {
        move(event->globalPosition().toPoint() - *dragFrom_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TReportDialog::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    QDialog::mouseReleaseEvent(event);
}

void TReportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window that never becomes visible (no display to show it on) ends itself, so the
    // program can fall back to the message box instead of waiting for a user who cannot see.
    QTimer::singleShot(kPaintCheckMs, this, [this] {
        // Bound to this dialog as context, so the check does not run once the dialog is destroyed.
        const bool exposed = windowHandle() != nullptr && windowHandle()->isExposed();
        if (outcome_.Head.Painted == 0 && !exposed) {
            // Ends accepted with working type 0.
            Finish(0);
        }
    });
}

void TReportDialog::Finish(int workingType) {
    outcome_.Head.WorkingType = static_cast<std::uint8_t>(workingType);
    done(QDialog::Accepted);
}

void TReportDialog::KeepInFront() {
    // Raises only while no window of the application is active and the dialog is not top-most;
    // this runs every 10 ms.
    if (isVisible() && !isActiveWindow() && QApplication::activeWindow() == nullptr &&
        (windowFlags() & Qt::WindowStaysOnTopHint) == 0) {
        raise();
    }
}

}  // namespace zivovaduv
