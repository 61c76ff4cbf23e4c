#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

#include "exception/report/viewer/report_dialog.h"

// The error-report dialog: asks to send the report, for a description and an e-mail address.
namespace zivovaduv {

class TErrorReportDialog : public TReportDialog {
    Q_OBJECT
  public:
    TErrorReportDialog(const TViewerShowRequest& request, std::function<bool()> onCustomButton,
                       QWidget* parent = nullptr);

    // Shows the "Invalid email." message; a message box unless replaced.
    std::function<void(const QString& caption, const QString& text)> ShowError;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

  private:
    // Takes the e-mail and the description and closes, unless the e-mail is not valid.
    void FinishWith(int workingType);

    std::function<bool()> onCustomButton_;
    QCheckBox* terminate_;
    QPlainTextEdit* description_;
    QLineEdit* email_;
    bool sendOffered_;
};

class TRequestDialog : public TReportDialog {
    Q_OBJECT
  public:
    explicit TRequestDialog(const TViewerShowRequest& request, QWidget* parent = nullptr);

  private:
    QPlainTextEdit* text_;
};

}  // namespace zivovaduv
