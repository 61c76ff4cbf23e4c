/*
 * Drives the real prescriber dialogs through the fixture's onDialog_ hook. Each test sets
 * onDialog_, which the fixture runs with the dialog shown but not modal while the lookup is still
 * in progress. Once the lookup returns, the test checks the order and the register as stored. The
 * last test instead uses ModalPrescriberDialogs, closing each modal dialog from a zero-delay
 * timer.
 */
#include "tests/integration/prescriber/prescriber_fixture.h"

#include "ui/prescriber/prescriber_dialog_opener.h"
#include "ui/prescriber/tformcrm.h"
#include "ui/prescriber/tformmedicos.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace velkoran;

namespace velkoran::testing {
namespace {

// A number that is not registered opens TFormCRM; a name that is not registered TFormMedicos.
class PrescriberDialogTest : public PrescriberTest {
  protected:
    // Asserts that the lookup opened exactly one dialog; onDialog_ has already run by the time
    // this returns.
    void OpenCrmDialog(const QString& typed) {
        TypeCrm(typed);
        PrescriberLookup lookup = Lookup();
        LookupPrescriberByCRM(lookup);
        ASSERT_EQ(opened_.size(), 1u);
    }
    // No number typed, so the name alone decides.
    void OpenNameDialog(const QString& typed) {
        // The number editor is cleared first so the name lookup does not find a prescriber by a
        // number left from an earlier step.
        screen_.crm->clear();
        TypeName(typed);
        PrescriberLookup lookup = Lookup();
        LookupPrescriberByName(lookup);
        ASSERT_EQ(opened_.size(), 1u);
    }
    // selectAll makes the typed keys replace the editor's text rather than append to it.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // setCurrentIndex does not emit textActivated, since Qt emits it only on a user's choice, so
    // the signal is sent by hand to reach its handlers.
    static void Pick(QComboBox* combo, const QString& text) {
        combo->setCurrentIndex(combo->findText(text));
        emit combo->textActivated(text);
    }
    void Fill(TPrescriberDialog& dialog, const QString& name, const QString& speciality) {
        Type(dialog.EditNome, name);
        Type(dialog.EditEspecialidade, speciality);
        Pick(dialog.ComboConselho, "CRO");
        Pick(dialog.ComboUF, "RS");
    }
};

// The number typed is not registered, so the list opens positioned near it; Down then Return
// chooses the row after the starting one.
TEST_F(PrescriberDialogTest, TheGridShowsTheRowsNearTheNumberAndEnterChoosesTheCurrentOne) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        const QAbstractItemModel& model = *dialog.Grade->model();
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nome");
        EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Nº Reg.");
        EXPECT_EQ(model.columnCount(), 6);
        // RecNo counts from one and grid rows from zero, hence the minus one.
        EXPECT_EQ(dialog.Grade->currentIndex().row(), dm_->MEDICOS.RecNo() - 1);
        EXPECT_EQ(model.index(dialog.Grade->currentIndex().row(), 0).data().toString(),
                  "DR. BRUNO SOUZA");
        EXPECT_FALSE(dialog.PainelCad->isVisible());
        // The clerk moves to the next row of the grid and presses Enter there.
        dialog.Grade->setFocus();
        QTest::keyClick(dialog.Grade, Qt::Key_Down);
        QTest::keyClick(dialog.Grade, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    OpenCrmDialog("54320");
    // The chosen row's council and state replace the order's, not only its name and number.
    const QStringList chosen{"DR. JOAO MENDES", "77777", "CRM", "SP"};
    EXPECT_EQ(StoredOrder(), chosen);
}

// TypeCrm saves the editor's text as crmOnEntry before overwriting it; cancelling restores that
// saved value to both the editor and the stored order.
TEST_F(PrescriberDialogTest, CancellingGivesBackWhatTheClerksTypingReplaced) {
    onDialog_ = [](TPrescriberDialog& dialog) {
        dialog.Grade->setFocus();
        QTest::keyClick(dialog.Grade, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    };
    // With no prescriber name, the number the field held on entry comes back.
    screen_.Show("123456", "", "CRM", "SP");
    OpenCrmDialog("54320");
    EXPECT_EQ(screen_.crm->text(), "123456");
    EXPECT_EQ(StoredOrder()[1], "123456");
    // The dialog closes the register dataset on the way out, even when cancelled.
    EXPECT_FALSE(dm_->MEDICOS.Active());

    // TFormMedicos gives back the name instead.
    opened_.clear();
    screen_.Show("123456", "DR. CARLOS ALBERTO LIMA", "CRM", "SP");
    OpenNameDialog("DR. FULANO");
    EXPECT_EQ(screen_.name->text(), "DR. CARLOS ALBERTO LIMA");
    EXPECT_EQ(StoredOrder()[0], "DR. CARLOS ALBERTO LIMA");
}

TEST_F(PrescriberDialogTest, ChoosingARowWithoutCouncilKeepsNoCouncilOfThePreviousOrder) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        // Locate moves the register to the row seeded without council or state; choosing it must
        // store both empty, not the order's previous CRM and SP.
        ASSERT_TRUE(dm_->MEDICOS.Locate("CRM", {"88888"}));
        dialog.BotEnter->click();
    };
    OpenCrmDialog("8888");
    EXPECT_EQ(StoredOrder(), QStringList({"DRA. LUCIA REIS", "88888", "", ""}));
}

TEST_F(PrescriberDialogTest, ANumberOfAnotherNameIsClearedAndTheSameNameTakesTheRegisteredRow) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        // Insert opens the register panel, disables choosing and cancelling, and fills the number
        // with the one typed on the order.
        QTest::keyClick(dialog.Grade, Qt::Key_Insert);
        ASSERT_TRUE(dialog.PainelCad->isVisible());
        EXPECT_FALSE(dialog.BotEnter->isEnabled());
        EXPECT_FALSE(dialog.BotCancProc->isEnabled());
        EXPECT_EQ(dialog.EditCRM->text(), "54320");
        Type(dialog.EditNome, "DR. NOVO");
        Type(dialog.EditCRM, "77777");
        dialog.EditNome->setFocus();  // leaves the number
        EXPECT_EQ(prompts_.texts().value(0),
                  "O CRM 77777 pertence a DR. JOAO MENDES. Favor informar o CRM correto para "
                  "DR. NOVO ou informar o nome correto do médico.");
        // A number that belongs to another name is wiped from the editor and from the new row, and
        // the panel stays open for a correction.
        EXPECT_EQ(dialog.EditCRM->text(), "");
        EXPECT_TRUE(dm_->MEDICOS.FieldByName("CRM").IsNull());
        EXPECT_TRUE(dialog.PainelCad->isVisible());

        // The number of the name being registered: that row, not a new one.
        Type(dialog.EditNome, "DR. BRUNO SOUZA");
        Type(dialog.EditCRM, "54321");
        dialog.LeaveNumber();
        EXPECT_EQ(dm_->MEDICOS.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(dm_->MEDICOS.FieldByName("NOME").AsString(), "DR. BRUNO SOUZA");
        dialog.BotOk->click();
    };
    OpenCrmDialog("54320");
    EXPECT_EQ(prompts_.texts().size(), 1);
    EXPECT_EQ(StoredOrder(), QStringList({"DR. BRUNO SOUZA", "54321", "CRO", "MG"}));
    EXPECT_EQ(Registered("54321"), 1);
}

// The name stands twice under one number and the number typed is another: the list holds the
// rows of that number's first four digits, not the name's.
TEST_F(PrescriberDialogTest, RegisteringANameUnderItsOwnNumberTakesThatRowFromOutsideTheList) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        // The list is loaded from the first four digits of the number typed on the order, and only
        // one seeded row matches them.
        EXPECT_EQ(dm_->MEDICOS.RecordCount(), 1);
        dialog.BotInsert->click();
        // Insert in the name dialog fills the name typed on the order.
        EXPECT_EQ(dialog.EditNome->text(), "DR. PAULO DIAS");
        Type(dialog.EditCRM, "99999");
        dialog.LeaveNumber();
        dialog.BotOk->click();
    };
    screen_.crm->setText("1234");
    TypeName("DR. PAULO DIAS");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByName(lookup);
    ASSERT_EQ(opened_, std::vector<PrescriberDialogKind>{PrescriberDialogKind::ByName});
    EXPECT_TRUE(prompts_.texts().isEmpty());
    EXPECT_EQ(StoredOrder(), QStringList({"DR. PAULO DIAS", "99999", "CRM", "BA"}));
    // Still two rows under that number, so Ok chose the existing row rather than inserting one.
    EXPECT_EQ(Registered("99999"), 2);
}

TEST_F(PrescriberDialogTest, OkWithAFieldMissingSaysWhichAndKeepsWhatWasTyped) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        dialog.BotInsert->click();
        Type(dialog.EditNome, "DR. NOVO");
        Type(dialog.EditEspecialidade, "CLINICA");
        Pick(dialog.ComboUF, "RS");
        // Three blanks are no number.
        Type(dialog.EditCRM, "   ");
        dialog.ComboConselho->setFocus();
        // Index -1 empties the combo without emitting textActivated.
        dialog.ComboConselho->setCurrentIndex(-1);
        dialog.BotOk->click();
        EXPECT_EQ(prompts_.texts().value(0),
                  "Cadastro incompleto. Falta informar: Nº Registro, Conselho.");
        EXPECT_TRUE(dialog.PainelCad->isVisible());
        EXPECT_EQ(dialog.EditNome->text(), "DR. NOVO");
        // After a refused Ok the new row is still being inserted, so the second Ok saves the same
        // row.
        EXPECT_EQ(dm_->MEDICOS.State(), TDataSetState::dsInsert);

        Type(dialog.EditCRM, "65432");
        Pick(dialog.ComboConselho, "CRO");
        dialog.BotOk->click();
        EXPECT_FALSE(dialog.PainelCad->isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    OpenCrmDialog("65432");
    EXPECT_EQ(StoredOrder(), QStringList({"DR. NOVO", "65432", "CRO", "RS"}));
    // The council and state picked in the panel also reach the central register row.
    EXPECT_EQ(StoredCouncil("65432"), QStringList({"CRO", "RS"}));
}

// The speciality is part of the register's key: a row without one is not saved, and the clerk
// is told what is missing in the screen's words.
TEST_F(PrescriberDialogTest, AMissingSpecialityIsAskedForAndThePanelStaysOpen) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        dialog.BotInsert->click();
        EXPECT_EQ(dialog.EditNome->text(), "DR. NOVO");
        EXPECT_EQ(dialog.EditAtendente->text(), "MARIA");
        Type(dialog.EditCRM, "65432");
        Pick(dialog.ComboConselho, "CRO");
        Pick(dialog.ComboUF, "RS");
        dialog.BotOk->click();
        ASSERT_EQ(prompts_.texts().size(), 1);
        EXPECT_EQ(prompts_.texts()[0], "Cadastro incompleto. Falta informar: Especialidade.");
        EXPECT_TRUE(dialog.PainelCad->isVisible());
        EXPECT_EQ(dialog.EditCRM->text(), "65432");
        // The refused save wrote nothing to the central register.
        EXPECT_EQ(Registered("65432"), 0);

        Type(dialog.EditEspecialidade, "CLINICA");
        dialog.BotOk->click();
        // Still one prompt, so the second Ok raised no new message.
        EXPECT_EQ(prompts_.texts().size(), 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    OpenNameDialog("DR. NOVO");
    EXPECT_EQ(StoredOrder(), QStringList({"DR. NOVO", "65432", "CRO", "RS"}));
    EXPECT_EQ(Registered("65432"), 1);
    EXPECT_EQ(Count(schema::kCentral,
                    "select count(*) from MEDICOS where CRM = '65432' and "
                    "ATENDENTE = 'MARIA'"),
              1);
}

TEST_F(PrescriberDialogTest, CancelaDropsTheNewRowEvenAfterAFailedSave) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        const int rows = dm_->MEDICOS.RecordCount();
        dialog.BotInsert->click();
        Type(dialog.EditCRM, "65432");
        Pick(dialog.ComboConselho, "CRO");
        Pick(dialog.ComboUF, "RS");
        // Cancela must undo the insert that stayed pending after the refused Ok.
        dialog.BotOk->click();  // no speciality: the save fails
        dialog.BotCancela->click();
        EXPECT_FALSE(dialog.PainelCad->isVisible());
        EXPECT_TRUE(dialog.BotEnter->isEnabled());
        EXPECT_EQ(dm_->MEDICOS.RecordCount(), rows);
        // No pending changes are left, so nothing can reach the database later.
        EXPECT_EQ(dm_->MEDICOS.ChangeCount(), 0);
        // BotCancProc closes the dialog without choosing a row.
        dialog.BotCancProc->click();
    };
    OpenNameDialog("DR. NOVO");
    EXPECT_EQ(Registered("65432"), 0);
}

TEST_F(PrescriberDialogTest, TheOrderScreensOpenerShowsTheDialogModallyAndFreesIt) {
    QStringList shown;
    // Runs inside the modal dialog's own event loop; each timer closes one dialog, so one is
    // queued before each lookup.
    const auto closeWithEsc = [&shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shown << dialog->objectName();
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
    // Built with the modal opener instead of the fixture's Opened, so onDialog_ plays no part
    // here.
    PrescriberLookup lookup{*dm_, *dm2_, screen_,
                            ModalPrescriberDialogs(*dm_, *dm2_, screen_, &window_)};
    QTimer::singleShot(0, closeWithEsc);
    TypeCrm("54320");
    LookupPrescriberByCRM(lookup);
    QTimer::singleShot(0, closeWithEsc);
    screen_.crm->clear();
    TypeName("DR. NINGUEM");
    LookupPrescriberByName(lookup);
    EXPECT_EQ(shown, QStringList({"FormCRM", "FormMedicos"}));
    // No dialog is left as a child of the window, so the opener deleted each dialog after it
    // closed.
    EXPECT_TRUE(window_.findChildren<QDialog*>().isEmpty());
}

}  // namespace
}  // namespace velkoran::testing
