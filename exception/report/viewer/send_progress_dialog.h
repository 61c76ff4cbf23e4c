#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>

#include "exception/report/mail/send_progress.h"

// The send-progress dialog and the window mail delivery writes to from its sending thread.
namespace zivovaduv {

class TSendProgressDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TSendProgressDialog(const QString& caption, QWidget* parent = nullptr);

    QString StatusText() const { return status_->text(); }
    int Position() const { return bar_->value(); }

  public slots:
    void SetStatus(const QString& text) { status_->setText(text); }
    void SetPosition(int percent) { bar_->setValue(percent); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* status_;
    QProgressBar* bar_;
};

// Calls from any thread wait until the dialog's thread has done them, as a sending thread
// waits on a window message; the dialog is created on Show and destroyed on Close.
class TSendProgressDialogWindow : public QObject, public TSendProgressWindow {
    Q_OBJECT
  public:
    explicit TSendProgressDialogWindow(QString caption) : caption_(std::move(caption)) {}
    ~TSendProgressDialogWindow() override;

    void Show(std::uint8_t flag) override;
    bool IsOpen() const override;
    void SetStatusText(const std::string& text) override;
    void SetPosition(int percent) override;
    void Close() override;
    void DestroyModeless() override { Close(); }

    TSendProgressDialog* Dialog() const { return dialog_; }

  private:
    void OnDialogThread(const std::function<void()>& work);

    QString caption_;
    TSendProgressDialog* dialog_ = nullptr;
};

}  // namespace zivovaduv
