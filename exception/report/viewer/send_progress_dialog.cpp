/*
 * Shows sending progress in a small fixed dialog that other threads can drive.
 * TSendProgressDialogWindow owns the dialog: Show creates it if there is none, and Close or the
 * destructor deletes it. Its setters run their work through OnDialogThread on the window object's
 * thread, blocking the caller until that work is done. Setters that arrive while no dialog exists
 * do nothing.
 */
#include "exception/report/viewer/send_progress_dialog.h"

#include <QPainter>
#include <QStyle>
#include <QThread>

#include "exception/report/viewer/dialog_geometry.h"
#include "exception/report/viewer/viewer_text.h"

namespace zivovaduv {

TSendProgressDialog::TSendProgressDialog(const QString& caption, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    // Fixed size with absolute child geometry, leaving room at the left for the icon painted at
    // (10, 14).
    setFixedSize(348, 68);
    status_ = new QLabel(this);
    status_->setObjectName("ctl100");
    status_->setGeometry(56, 8, 284, 18);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("ctl101");
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->setGeometry(56, 34, 284, 18);
}

void TSendProgressDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    style()->standardIcon(QStyle::SP_DriveNetIcon).paint(&painter, QRect(10, 14, 36, 36));
}

TSendProgressDialogWindow::~TSendProgressDialogWindow() {
    delete dialog_;
}

void TSendProgressDialogWindow::OnDialogThread(const std::function<void()>& work) {
    // A blocking queued call to the object's own thread would wait on itself, so the work runs
    // directly there.
    if (QThread::currentThread() == thread()) {
        work();
    } else {
        // The caller waits until the work has run, so the lambdas' captures stay valid.
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
    }
}

void TSendProgressDialogWindow::Show(std::uint8_t flag) {
    OnDialogThread([this, flag] {
        if (dialog_ == nullptr) {
            dialog_ = new TSendProgressDialog(caption_);
        }
        // Flag 0 centres the dialog on the work area; any other flag makes it top-most without
        // moving it.
        if (flag == 0) {
            const QRect work = GetWorkArea(nullptr);
            dialog_->move(work.center() - QPoint(dialog_->width() / 2, dialog_->height() / 2));
        } else {
            dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        }
        dialog_->show();
    });
}

bool TSendProgressDialogWindow::IsOpen() const {
    return dialog_ != nullptr;
}

void TSendProgressDialogWindow::SetStatusText(const std::string& text) {
    OnDialogThread([this, text] {
        if (dialog_ != nullptr) {
            dialog_->SetStatus(FromLibraryText(text));
        }
    });
}

void TSendProgressDialogWindow::SetPosition(int percent) {
    OnDialogThread([this, percent] {
        if (dialog_ != nullptr) {
            dialog_->SetPosition(percent);
        }
    });
}

void TSendProgressDialogWindow::Close() {
    OnDialogThread([this] {
        // Afterwards IsOpen is false, and the next Show builds a new dialog.
        delete dialog_;
        dialog_ = nullptr;
    });
}

}  // namespace zivovaduv
