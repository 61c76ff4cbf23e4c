#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

#include "exception/report/viewer_channel/viewer_messages.h"

// What every report dialog shares: the outcome it fills, the check that it was painted,
// the auto-close count that any input restarts, keeping in front and staying top-most.
namespace zivovaduv {

class TReportDialog : public QDialog {
    Q_OBJECT
  public:
    TReportDialog(const TViewerShowRequest& request, QWidget* parent = nullptr);

    const TViewerOutcome& Outcome() const { return outcome_; }
    int AutoCloseCount() const { return autoCloseCount_; }
    // One second of the auto-close timer.
    void AutoCloseTick();

    // How long the dialog may take to be painted before it counts as not shown.
    static constexpr int kPaintCheckMs = 5000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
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
};

}  // namespace zivovaduv
