/*
 * Defines two dialogs on the report base. TErrorReportDialog is the short form: a white band with
 * a header and an icon, the message, an optional terminate box, texts about sending, a details
 * link, and fields for a description and an e-mail address. Every way out of it, buttons, link and
 * closing alike, goes through FinishWith, which checks the address before calling Finish.
 * TRequestDialog asks only for a free text and finishes when OK is clicked.
 */
#include "exception/report/viewer/error_report_dialog.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "exception/base/options/option_bits.h"
#include "exception/report/sysinfo/user_settings.h"
#include "exception/report/viewer/dialog_geometry.h"
#include "exception/report/viewer/viewer_text.h"

namespace zivovaduv {

namespace {

// paintEvent fills this height with the white band, and the header's minimum height keeps it
// inside the band.
constexpr int kBandHeight = 52;

QLabel* WrappedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // A fixed width makes the labels wrap instead of widening the dialog.
    label->setFixedWidth(397);
    return label;
}

}  // namespace

TErrorReportDialog::TErrorReportDialog(const TViewerShowRequest& request,
                                       std::function<bool()> onCustomButton, QWidget* parent)
    : TReportDialog(request, false, parent), onCustomButton_(std::move(onCustomButton)) {
    const TViewerShowHead& head = request.Head;
    sendOffered_ = head.SendOffered != 0;
    setWindowTitle(RequestText(request, 3));
    // Errors appear in a message box; FinishWith reaches them through the replaceable ShowError
    // member.
    ShowError = [this](const QString& caption, const QString& text) {
        QMessageBox::critical(this, caption, text);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* header = WrappedLabel(RequestText(request, 26), "ctl102", this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // The header is narrower than the other labels, which keeps it clear of the icon painted 41
    // pixels from the right edge.
    header->setFixedWidth(355);
    header->setMinimumHeight(kBandHeight - 16);
    layout->addWidget(header);
    layout->addSpacing(8);
    layout->addWidget(WrappedLabel(FromLibraryText(request.Text(kFieldMessage)), "ctl103", this));
    terminate_ = new QCheckBox(RequestText(request, head.TerminateAction == 1 ? 28 : 27), this);
    terminate_->setObjectName("ctl104");
    terminate_->setVisible(head.TerminateAction != 0 && head.ShowTerminate != 0);
    layout->addWidget(terminate_);
    if (sendOffered_) {
        layout->addWidget(WrappedLabel(RequestText(request, 29), "ctl105", this));
        layout->addWidget(WrappedLabel(RequestText(request, 30), "ctl106", this));
    }
    if ((head.DialogOptions & kDialogShowDetails) != 0) {
        auto* link = WrappedLabel(RequestText(request, 31).toHtmlEscaped() +
                                      " <a href=\"details\" style=\"color:#0000ff\">" +
                                      RequestText(request, 32).toHtmlEscaped() + "</a>",
                                  "ctl107", this);
        // The details link finishes with 3 instead of 0, but still passes the address check first.
        connect(link, &QLabel::linkActivated, this, [this] { FinishWith(3); });
        layout->addWidget(link);
    }
    layout->addWidget(WrappedLabel(RequestText(request, 33), "ctl108", this));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName("ctl109");
    description_->setFixedHeight(60);
    // Tab goes on to the address, as in the dialog boxes the clerk knows.
    description_->setTabChangesFocus(true);
    layout->addWidget(description_);
    layout->addWidget(WrappedLabel(RequestText(request, 34), "ctl110", this));
    // The address field starts with the address saved by an earlier FinishWith.
    email_ = new QLineEdit(FromLibraryText(ReadUserEmail()), this);
    email_->setObjectName("ctl111");
    layout->addWidget(email_);

    auto* buttons = new QHBoxLayout;
    auto button = [this](const char* name, int text) {
        auto* created = new QPushButton(RequestText(request_, text), this);
        created->setObjectName(name);
        // Each button is at least 75 pixels wide, or its text width plus 24.
        created->setMinimumWidth(
            std::max(75, created->fontMetrics().horizontalAdvance(created->text()) + 16 + 8));
        return created;
    };
    auto* custom = button("ctl1002", 21);
    custom->setVisible((head.DialogOptions & kDialogShowCustomButton) != 0);
    auto* send = button("ctl1000", 35);
    // When sending is not offered, the send button is hidden and the other button shows text 17
    // and becomes the default.
    auto* dontSend = button("ctl1001", sendOffered_ ? 36 : 17);
    send->setVisible(sendOffered_);
    send->setDefault(sendOffered_);
    dontSend->setDefault(!sendOffered_);
    buttons->addWidget(custom);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(dontSend);
    layout->addLayout(buttons);
    // A fixed size constraint keeps the dialog at its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(send, &QPushButton::clicked, this, [this] {
        outcome_.Head.SendChosen = 1;
        FinishWith(0);
    });
    connect(dontSend, &QPushButton::clicked, this, [this] {
        // When sending is offered, this button means do not send. Otherwise it passes on the
        // request's own send choice unchanged.
        outcome_.Head.SendChosen = request_.Head.SendChosen != 0 && !sendOffered_ ? 1 : 0;
        FinishWith(0);
    });
    connect(custom, &QPushButton::clicked, this, [this] {
        if (onCustomButton_ && onCustomButton_()) {
            FinishWith(0);
        }
    });
}

// An address counts as valid when it contains both an '@' and a '.' anywhere; it is then saved for
// the next report. A non-empty invalid address shows an error and leaves the dialog open, while an
// empty one is simply omitted.
void TErrorReportDialog::FinishWith(int workingType) {
    const QString email = email_->text().trimmed();
    if (email.contains('@') && email.contains('.')) {
        outcome_.Email = ToLibraryText(email);
        outcome_.Head.EmailGiven = 1;
        WriteUserEmail(outcome_.Email);
    } else if (!email.isEmpty()) {
        ShowError(RequestText(request_, 2), RequestText(request_, 157));
        return;
    }
    outcome_.ReproduceText = ToLibraryText(description_->toPlainText().trimmed());
    // Termination is only ever added here; an unticked box leaves TerminateRequested as it was.
    if (terminate_->isChecked()) {
        outcome_.Head.TerminateRequested = 1;
    }
    Finish(workingType);
}

// Closing the window goes through the same address check, so an invalid address keeps the dialog
// open.
void TErrorReportDialog::reject() {
    FinishWith(0);
}

// The outline is drawn one pixel inside the band's width and height, so it stays within the filled
// area.
void TErrorReportDialog::paintEvent(QPaintEvent* event) {
    TReportDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kBandHeight), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(0, 0, width() - 1, kBandHeight - 1));
    style()
        ->standardIcon(QStyle::SP_MessageBoxCritical)
        .paint(&painter, QRect(width() - 41, 9, 32, 32));
}

// The layout's margins are widened by the base dialog's client margins.
TRequestDialog::TRequestDialog(const TViewerShowRequest& request, QWidget* parent)
    : TReportDialog(request, true, parent) {
    setWindowTitle(RequestText(request, 123));
    resize(474, 250);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(layout->contentsMargins() + ClientMargins());
    auto* label = new QLabel(RequestText(request, 124), this);
    label->setObjectName("ctl100");
    label->setWordWrap(true);
    layout->addWidget(label);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("ctl101");
    layout->addWidget(text_);
    auto* ok = new QPushButton(RequestText(request, 125), this);
    ok->setObjectName("ctl2");
    ok->setFixedSize(75, 23);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The trimmed text becomes the outcome's ReproduceText, and the dialog finishes with 0.
    connect(ok, &QPushButton::clicked, this, [this] {
        outcome_.ReproduceText = ToLibraryText(text_->toPlainText().trimmed());
        Finish(0);
    });
}

}  // namespace zivovaduv
