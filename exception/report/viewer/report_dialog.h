#pragma once

#include <QDialog>
#include <QTimer>

#include <QMargins>
#include <QPoint>

#include <functional>
#include <optional>

#include "exception/report/viewer_channel/viewer_messages.h"

// What every report dialog shares: the outcome it fills, the check that it was painted,
// the auto-close count that any input restarts, keeping in front and staying top-most.
namespace zivovaduv {

class TReportDialog : public QDialog {
    Q_OBJECT
  public:
    // OwnCaptionAllowed: the dialog draws its own frame and caption when the options ask.
    TReportDialog(const TViewerShowRequest& request, bool ownCaptionAllowed,
                  QWidget* parent = nullptr);

    const TViewerOutcome& Outcome() const { return outcome_; }
    int AutoCloseCount() const { return autoCloseCount_; }
    // One second of the auto-close timer.
    void AutoCloseTick();

    bool HasOwnCaption() const { return ownCaption_; }
    // The area inside the dialog's own frame and caption; the whole dialog without them.
    QRect Client() const;
    // The margins Client leaves, for dialogs laid out by a layout.
    QMargins ClientMargins() const;

    // How long the dialog may take to be painted before it counts as not shown.
    static constexpr int kPaintCheckMs = 5000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Ends the dialog with this working type.
    void Finish(int workingType);
    QColor FaceColour() const;

    const TViewerShowRequest request_;
    TViewerOutcome outcome_;

  private:
    void KeepInFront();

    QTimer autoClose_;
    QTimer keepInFront_;
    int autoCloseCount_ = 0;
    bool ownCaption_ = false;
    std::optional<QPoint> dragFrom_;
};

}  // namespace zivovaduv
