/*
 * Checks how the message box prompts render their text and what each returns for the button
 * pressed. answerBox queues a zero-delay timer before calling the prompt, so the timer runs inside
 * the box's modal loop, records what the box shows, then clicks a button or sends Escape to end
 * that loop and let the prompt return.
 */
#include "ui/message_box_prompts.h"

#include "tests/support/qt_printers.h"
#include "tests/unit/app/test_application.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace velkoran {
namespace {

// A lone "\r" and a "\r\n" pair each become one "\n", so "a\rb\r\nc\nd" gives "a\nb\nc\nd"; markup
// and trailing spaces pass through unchanged.
TEST(MessageBoxPrompts, ShowsCrAsALineBreakAndKeepsTheRest) {
    EXPECT_EQ(messageBoxDisplayText("a\rb\r\nc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(messageBoxDisplayText("<b>x</b>  "), "<b>x</b>  ");
}

// What the box showed before the test pressed a key or a button in it.
struct Shown {
    QString caption;
    QString text;
    // Starts as AutoText, so a case whose box was never seen fails the PlainText checks.
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
};

// Runs the prompt while a timer looks at the box it opens and presses `press` (a button
// caption, or "Esc").
int answerBox(const QString& press, Shown& shown, const std::function<int()>& prompt) {
    testApplication();
    // The captured references stay valid because the timer fires while prompt() below is still
    // running.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        shown = {box->windowTitle(), box->text(), box->textFormat(), {}};
        QAbstractButton* target = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.append(button->text());
            // When no caption equals press, as for "Esc", target stays null and Escape is sent
            // instead.
            target = button->text() == press ? button : target;
        }
        // Sorted so the check does not depend on the order the box lays out its buttons.
        shown.buttons.sort();
        if (target) {
            target->click();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        }
    });
    return prompt();
}

TEST(MessageBoxPrompts, ShowTheTextsAndGiveTheButtonPressed) {
    MessageBoxPrompts prompts;
    struct Case {
        const char* name;
        std::function<int()> prompt;
        QString press;
        int result;
        Shown shown;
    };
    const Case cases[] = {
        {"confirmation",
         [&] {
             return prompts.MessageDlg("Tem certeza\rque deseja?", MsgDlgType::mtConfirmation,
                                       mbYes | mbNo);
         },
         QString::fromUtf8("&Não"), mrNo,
         Shown{QString::fromUtf8("Confirmação"),
               "Tem certeza\nque deseja?",
               Qt::PlainText,
               {QString::fromUtf8("&Não"), "&Sim"}}},
        {"escape is cancel",
         [&] { return prompts.MessageDlg("x", MsgDlgType::mtWarning, mbOK | mbCancel); }, "Esc",
         mrCancel, Shown{"Aviso", "x", Qt::PlainText, {"Cancelar", "OK"}}},
        {"windows box",
         [&] { return prompts.MessageBox("Substituir?", "Aviso", MB_YESNO | MB_ICONQUESTION); },
         "&Sim", IDYES,
         Shown{"Aviso", "Substituir?", Qt::PlainText, {QString::fromUtf8("&Não"), "&Sim"}}},
        {"message",
         [&] {
             prompts.ShowMessage("<b>Fim</b>\r\nok");
             // The lambda supplies mrOk itself; the caption checked is the application name
             // testApplication sets.
             return int(mrOk);
         },
         "OK", mrOk, Shown{"VELKORAN - PedidosK", "<b>Fim</b>\nok", Qt::PlainText, {"OK"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        EXPECT_EQ(answerBox(c.press, shown, c.prompt), c.result);
        EXPECT_EQ(shown.caption, c.shown.caption);
        EXPECT_EQ(shown.text, c.shown.text);
        EXPECT_EQ(shown.format, c.shown.format);
        EXPECT_EQ(shown.buttons, c.shown.buttons);
    }
}

}  // namespace
}  // namespace velkoran
