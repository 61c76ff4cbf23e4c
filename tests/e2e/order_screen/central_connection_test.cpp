/*
 * Checks that each clerk action on the order screen attaches the central database at most once and
 * leaves it detached afterwards. A hook on the central connection counts attachments, the count is
 * reset before each action and checked after it, and the whole run must use the database at least
 * three times and raise no prompts.
 */
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "tests/e2e/login/login_fixture.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace velkoran::testing {
namespace {

class CentralConnectionTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    // Focus comes first so that the Return lands on this field.
    static void Enter(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// The central database is attached at most once for a clerk's action, and no attachment is
// left while the clerk is idle, between actions.
TEST_F(CentralConnectionTest, OneAttachmentPerActionAndNoneWhileIdle) {
    StartAtLoginPanel();
    TSQLConnection& central = DM->SQLConnection1;
    int attaches = 0;
    // The hook captures a local counter by reference, so it is cleared at the end of the test.
    central.AfterConnect = [&attaches](TSQLConnection&) { ++attaches; };
    const auto scan = [this] {
        QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000011");
        QTest::keyClick(Form().productEntry.EditCodProd, Qt::Key_Return);
    };
    const struct {
        const char* name;
        std::function<void()> action;
    } actions[] = {
        {"name", [this] { Enter(Form().login.EditNome, "maria"); }},
        {"password", [this] { Enter(Form().login.EditSenhaU, "1234"); }},
        {"open", [this] { Form().buttons.BotAddItem->click(); }},
        {"scan", scan},
        {"header", [] { FillCloseableOrder(); }},
        {"close", [this] { Form().buttons.BitBtn5->click(); }},
        {"search panel", [this] { Form().buttons.BitBtn7->click(); }},
    };
    int used = 0;
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        attaches = 0;
        action();
        // Queued work runs here, so attachments it makes count for this action.
        QCoreApplication::processEvents();
        EXPECT_LE(attaches, 1);
        used += attaches;
        EXPECT_FALSE(central.Connected());
    }
    // This keeps the test from passing with a central database that is never attached.
    EXPECT_GE(used, 3);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    central.AfterConnect = nullptr;
}

}  // namespace
}  // namespace velkoran::testing
