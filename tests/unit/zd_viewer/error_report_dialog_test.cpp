/*
 * Exercises the short error-report dialog and the request dialog through their widgets. The tests
 * cover email checking, trimming and storage in the ini, the tab key in the description, line
 * breaks in a pasted address, empty answers, the don't-send button, the details link and the text
 * conversion of the request dialog. The fixture's Answer helper fills both fields, presses a
 * button and reports whether the dialog stayed open. Error boxes are recorded into errors_ instead
 * of being shown.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "exception/report/viewer/error_report_dialog.h"
#include "tests/unit/zd_viewer/viewer_fixture.h"

namespace zivovaduv {
namespace {

// Button defaults to ctl1000, whose press gives SendChosen 1 in the first test.
struct Answer {
    QString Email;
    QString Description;
    const char* Button = "ctl1000";
};

class ErrorReportDialogTest : public ViewerTest {
  protected:
    // Fills the dialog, presses the button and says whether the dialog is still open.
    bool Answer(TErrorReportDialog& dialog, const struct Answer& answer) {
        // ShowError is replaced on each call, so every error is appended as "caption|text" and no
        // modal box blocks the test.
        dialog.ShowError = [this](const QString& caption, const QString& text) {
            errors_ << caption + "|" + text;
        };
        dialog.show();
        dialog.findChild<QLineEdit*>("ctl111")->setText(answer.Email);
        dialog.findChild<QPlainTextEdit*>("ctl109")->setPlainText(answer.Description);
        dialog.findChild<QPushButton*>(answer.Button)->click();
        // A rejected answer leaves the dialog visible and an accepted one closes it.
        return dialog.isVisible();
    }

    // Errors gathered across all Answer calls for the test's lifetime, so a later call that adds
    // none leaves the count unchanged.
    QStringList errors_;
};

// An address without "@" gives one error, keeps the dialog open and stores nothing. A valid
// address with surrounding spaces is then trimmed, accepted without a new error, written to the
// ini and filled into the next dialog. The description loses its leading spaces and its trailing
// newline.
TEST_F(ErrorReportDialogTest, InvalidEmailKeepsTheDialogOpen) {
    TErrorReportDialog dialog(Request(2), {});
    EXPECT_TRUE(Answer(dialog, {"nobody-at-example", "Saved"}));
    EXPECT_EQ(errors_, QStringList{"Error.|Invalid email."});
    EXPECT_EQ(Ini().find("Email"), std::string::npos);

    EXPECT_FALSE(Answer(dialog, {"  user@example.com ", "  Saved the order \n"}));
    EXPECT_EQ(errors_.size(), 1);
    const TViewerOutcome& outcome = dialog.Outcome();
    EXPECT_EQ(outcome.Head.SendChosen, 1);
    EXPECT_EQ(outcome.Head.EmailGiven, 1);
    EXPECT_EQ(outcome.Email, "user@example.com");
    EXPECT_EQ(outcome.ReproduceText, "Saved the order");
    EXPECT_NE(Ini().find("Email=user@example.com"), std::string::npos);

    // The stored address fills the field the next time.
    TErrorReportDialog next(Request(2), {});
    EXPECT_EQ(next.findChild<QLineEdit*>("ctl111")->text(), "user@example.com");
}

// The clerk who tabs from the description to the address types the address into its field.
TEST_F(ErrorReportDialogTest, TabInTheDescriptionMovesToTheEmailField) {
    // The tab key sent to the description must insert nothing and must move focus to the email
    // field ctl111.
    TErrorReportDialog dialog(Request(2), {});
    dialog.show();
    auto* description = dialog.findChild<QPlainTextEdit*>("ctl109");
    description->setFocus();
    description->setPlainText("Saved");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(description, &tab);
    EXPECT_EQ(description->toPlainText(), "Saved");
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("ctl111"));
}

// A pasted address keeps to its line of the settings file: it adds no keys nor sections.
TEST_F(ErrorReportDialogTest, APastedAddressWithLineBreaksStaysOneLine) {
    TErrorReportDialog dialog(Request(2), {});
    // Both "\r\n" and "\n" become a single space, so the whole address is written as one Email
    // line. No "[Coordinates]" line is ever started.
    EXPECT_FALSE(Answer(dialog, {"ana@farm.example\r\n[Coordinates]\nLeft=99999", "Saved"}));
    const std::string ini = Ini();
    EXPECT_NE(ini.find("Email=ana@farm.example [Coordinates] Left=99999\r\n"), std::string::npos)
        << ini;
    EXPECT_EQ(ini.find("[Coordinates]\r\n"), std::string::npos) << ini;
}

// An empty address and a description of spaces are accepted without an error. EmailGiven is 0, the
// reproduce text is empty and no Email key is written.
TEST_F(ErrorReportDialogTest, EmptyFieldsAreAcceptedAndAddNothing) {
    TErrorReportDialog dialog(Request(2), {});
    EXPECT_FALSE(Answer(dialog, {"", "   "}));
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(dialog.Outcome().Head.EmailGiven, 0);
    EXPECT_EQ(dialog.Outcome().ReproduceText, "");
    EXPECT_EQ(Ini().find("Email"), std::string::npos);
}

// ctl1001 reads "&Don't Send" when sending is offered and "&OK" otherwise. When offered it clears
// SendChosen; when not offered it keeps whatever the request had.
TEST_F(ErrorReportDialogTest, DontSendKeepsAnEarlierSendOnlyWhenSendingIsNotOffered) {
    struct Case {
        bool Offered;
        bool ChosenBefore;
        bool ChosenAfter;
    };
    for (const Case& c :
         {Case{true, true, false}, Case{false, true, true}, Case{false, false, false}}) {
        TViewerShowRequest request = Request(2);
        request.Head.SendOffered = c.Offered;
        request.Head.SendChosen = c.ChosenBefore;
        TErrorReportDialog dialog(request, {});
        EXPECT_EQ(dialog.findChild<QPushButton*>("ctl1001")->text(),
                  c.Offered ? "&Don't Send" : "&OK");
        EXPECT_FALSE(Answer(dialog, {"", "", "ctl1001"}));
        EXPECT_EQ(dialog.Outcome().Head.SendChosen, c.ChosenAfter) << c.Offered << c.ChosenBefore;
    }
}

// With ShowTerminate set and ctl104 ticked, activating the "details" link closes this dialog with
// WorkingType 3 and termination requested.
TEST_F(ErrorReportDialogTest, DetailsLinkChainsToTheDetailedDialog) {
    TViewerShowRequest request = Request(2);
    request.Head.ShowTerminate = 1;
    TErrorReportDialog dialog(request, {});
    dialog.show();
    dialog.findChild<QCheckBox*>("ctl104")->setChecked(true);
    auto* link = dialog.findChild<QLabel*>("ctl107");
    ASSERT_NE(link, nullptr);
    emit link->linkActivated("details");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Outcome().Head.WorkingType, 3);
    EXPECT_EQ(dialog.Outcome().Head.TerminateRequested, 1);
}

// The request dialog titled "Request" trims the whole text at both ends and turns each LF into
// CRLF. The two accented letters in "observação" become one byte each.
TEST_F(ErrorReportDialogTest, RequestDialogReturnsTheTrimmedStepsAsLibraryText) {
    TViewerShowRequest request = Request(0);
    TRequestDialog dialog(request);
    EXPECT_EQ(dialog.windowTitle(), "Request");
    dialog.show();
    dialog.findChild<QPlainTextEdit*>("ctl101")->setPlainText(
        QString::fromUtf8("\n 1. Abrir o pedido\n2. Salvar a observação "));
    dialog.findChild<QPushButton*>("ctl2")->click();
    EXPECT_FALSE(dialog.isVisible());
    // In the library's code page, with its line breaks.
    EXPECT_EQ(dialog.Outcome().ReproduceText, "1. Abrir o pedido\r\n2. Salvar a observa\xE7\xE3o");
}

}  // namespace
}  // namespace zivovaduv
