#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/prescriber_choices.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"
#include "ui/prescriber/prescriber_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace velkoran::testing {
namespace {

const QColor kInfoBackground(0xFF, 0xFF, 0xE1);

// The demo register (123456 DR. CARLOS ALBERTO LIMA, CRM/SP; 98765 DRA. HELENA COSTA without
// council or state) and: 5432 and 54321, which share their first four digits; 77777, which two
// prescribers share. The work-area order 01.4 is current after the login and came with
// DR. CARLOS ALBERTO LIMA.
class PrescriberFieldsTest : public LoginTest {
  protected:
    void LogIn(const QString& vetf = QString(), const QVariant& paid = QVariant()) {
        StartAtLoginPanel();
        // The station's work folder, where each post of the order leaves its prescriber.
        ASSERT_TRUE(QDir().mkpath(ProgramPath("Interfac01")));
        for (const auto& [crm, speciality, name, council, state] :
             {std::tuple{"5432", "PEDIATRIA", "DRA. ANA PEREIRA", "CRM", "RJ"},
              std::tuple{"54321", "ORTOPEDIA", "DR. BRUNO SOUZA", "CRO", "MG"},
              std::tuple{"77777", "CARDIOLOGIA", "DR. JOAO MENDES", "CRM", "SP"},
              std::tuple{"77777", "NEUROLOGIA", "DR. JOSE MENDES", "CRM", "PR"}})
            UpdateCentral(
                "update or insert into MEDICOS (CRM, ESPECIALIDADE, NOME, "
                "CONSELHOPROFISSIONAL, UFCONSELHO) values (?, ?, ?, ?, ?)",
                {crm, speciality, name, council, state});
        AddWorkAreaOrder("01", 4, "MARIA", "Pedido", vetf, "R");
        UpdateInterface(
            "update PEDIDOS set CRM = '123456', MEDICO = 'DR. CARLOS ALBERTO LIMA', "
            "CONSELHOPROFISSIONAL = 'CRM', UFCONSELHO = 'SP', DATAPAGAMENTO = ? "
            "where NPEDIDO = 4",
            {paid});
        TypeLogin("maria", "1234");
        ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
        ASSERT_EQ(Form().order.LabelNumPedido->text(), "01.4");
    }

    TForm1& Form() { return *program_->form1; }
    QLineEdit* Crm() { return Form().order.DBEditPedCRM; }
    QComboBox* Council() { return Form().order.DBComboConselho; }
    QComboBox* State() { return Form().order.DBComboUFConselho; }
    QLineEdit* Name() { return Form().order.DBEdit13; }

    // The clerk enters the control. The window is active again after a dialog, as a window
    // manager makes it.
    void Enter(QWidget* control) {
        if (!Form().isActiveWindow())
            ShowAndActivate();
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    // The clerk enters the editor, types over its text and leaves it with Enter.
    void TypeInto(QLineEdit* edit, const QString& text) {
        Enter(edit);
        QCoreApplication::processEvents();
        edit->selectAll();
        if (text.isEmpty())
            PressKey(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        PressKey(edit, Qt::Key_Return);
    }

    // `act` runs on the next prescriber dialog as soon as it shows modally; which dialog it
    // was and the prescriber the list stood on are recorded.
    void OnDialog(std::function<void(TPrescriberDialog&)> act) {
        watcher_.disconnect();
        watcher_.setInterval(10);
        QObject::connect(&watcher_, &QTimer::timeout, [this, act] {
            auto* dialog = qobject_cast<TPrescriberDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            watcher_.stop();
            dialogs_ << dialog->objectName();
            positionedOn_ = DM->MEDICOS.FieldByName("NOME").AsString();
            act(*dialog);
        });
        watcher_.start();
    }
    static void Cancel(TPrescriberDialog& dialog) { dialog.BotCancProc->click(); }

    // MEDICO, CRM, CONSELHOPROFISSIONAL and UFCONSELHO of the order, as the window shows them
    // and as the interface database stores them.
    QStringList Shown() {
        return {Name()->text(), Crm()->text(), Council()->currentText(), State()->currentText()};
    }
    QStringList Stored() {
        QStringList values;
        for (const char* column : {"MEDICO", "CRM", "CONSELHOPROFISSIONAL", "UFCONSELHO"})
            values << Interface(QStringLiteral("select %1 from PEDIDOS where NPEDIDO = 4")
                                    .arg(QLatin1String(column)))
                          .toString();
        return values;
    }

    QTimer watcher_;
    QStringList dialogs_;
    QString positionedOn_;
};

TEST_F(PrescriberFieldsTest, TheEditorsShowTheOrdersPrescriberAndTheDesignedChoices) {
    LogIn();
    EXPECT_EQ(Shown(), QStringList({"DR. CARLOS ALBERTO LIMA", "123456", "CRM", "SP"}));
    QStringList councils;
    for (int i = 0; i < Council()->count(); ++i)
        councils << Council()->itemText(i);
    EXPECT_EQ(councils, OrderCouncilChoices());
    EXPECT_EQ(State()->count(), CouncilStateChoices().size());
    EXPECT_EQ(State()->itemText(0), "AC");
}

struct CrmCase {
    const char* typed;
    QStringList order;                 // MEDICO, CRM, council, state shown afterwards
    const char* dialogOn;              // the list opened on this prescriber; nothing: no list
    QWidget* (*focus)(const TForm1&);  // where the focus is afterwards, without a list
};

QWidget* CouncilCombo(const TForm1& form) {
    return form.order.DBComboConselho;
}

// Numbers that stand for one prescriber fill the order; a number two prescribers share opens
// the list on the first of them, and cancelled the order keeps its prescriber.
TEST_F(PrescriberFieldsTest, LeavingTheNumberLooksThePrescriberUp) {
    LogIn();
    const CrmCase cases[] = {
        {"77777", {"DR. CARLOS ALBERTO LIMA", "77777", "CRM", "SP"}, "DR. JOAO MENDES", nullptr},
        {"5432", {"DRA. ANA PEREIRA", "5432", "CRM", "RJ"}, nullptr, CouncilCombo},
        {"54321", {"DR. BRUNO SOUZA", "54321", "CRO", "MG"}, nullptr, CouncilCombo},
        // Without a council the focus stays on it for the clerk to pick one.
        {"98765", {"DRA. HELENA COSTA", "98765", "", ""}, nullptr, CouncilCombo},
        {"",
         {"", "", "", ""},
         nullptr,
         [](const TForm1& form) -> QWidget* { return form.order.DBEdit13; }},
    };
    for (const CrmCase& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs_.clear();
        OnDialog(Cancel);
        Enter(Crm());
        EXPECT_EQ(Crm()->palette().color(QPalette::Base), kInfoBackground);
        TypeInto(Crm(), c.typed);

        EXPECT_EQ(Shown(), c.order);
        EXPECT_NE(Crm()->palette().color(QPalette::Base), kInfoBackground);
        if (c.dialogOn != nullptr) {
            EXPECT_EQ(dialogs_, QStringList{"FormCRM"});
            EXPECT_EQ(positionedOn_, c.dialogOn);
        } else {
            EXPECT_TRUE(dialogs_.isEmpty());
            EXPECT_EQ(Stored(), c.order);
            EXPECT_EQ(QApplication::focusWidget(), c.focus(Form()));
        }
    }
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

TEST_F(PrescriberFieldsTest, ANumberTwoPrescribersShareIsSettledInTheList) {
    LogIn();
    OnDialog([](TPrescriberDialog& dialog) {
        DM->MEDICOS.Next();
        dialog.BotEnter->click();
    });
    TypeInto(Crm(), "77777");
    EXPECT_EQ(dialogs_, QStringList{"FormCRM"});
    EXPECT_EQ(Shown(), QStringList({"DR. JOSE MENDES", "77777", "CRM", "PR"}));
    EXPECT_EQ(Stored(), QStringList({"DR. JOSE MENDES", "77777", "CRM", "PR"}));
    EXPECT_FALSE(DM->MEDICOS.Active());
}

struct NameCase {
    bool clearNumber;  // the clerk empties the number first
    const char* typed;
    QStringList order;
    bool dialog;
};

TEST_F(PrescriberFieldsTest, LeavingTheNameLooksThePrescriberUp) {
    LogIn();
    const NameCase cases[] = {
        // The demo prescriber without council or state keeps none: the council and state the
        // order held for the previous prescriber are not carried over.
        {false, "DRA. HELENA COSTA", {"DRA. HELENA COSTA", "98765", "", ""}, false},
        {true, "DR. BRUNO SOUZA", {"DR. BRUNO SOUZA", "54321", "CRO", "MG"}, false},
        // Unknown, without a number: the list; cancelled, the name the field held on entry
        // comes back: the emptied number sent the focus to the name before it took the name
        // off the order.
        {true, "DR. NINGUEM", {"DR. BRUNO SOUZA", "", "", ""}, true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.clearNumber)
            TypeInto(Crm(), "");
        dialogs_.clear();
        OnDialog(Cancel);
        TypeInto(Name(), c.typed);
        EXPECT_EQ(Shown(), c.order);
        EXPECT_EQ(dialogs_, c.dialog ? QStringList{"FormMedicos"} : QStringList());
        if (!c.dialog) {
            EXPECT_EQ(Stored(), c.order);
        }
    }
}

// A council picked with neither number nor name is taken off, and the clerk is sent to the
// number.
TEST_F(PrescriberFieldsTest, ACouncilWithoutNumberAndNameIsTakenOff) {
    LogIn();
    TypeInto(Crm(), "");
    ASSERT_EQ(Shown(), QStringList({"", "", "", ""}));
    Enter(Council());
    PressKey(Council(), Qt::Key_Down);
    ASSERT_FALSE(Council()->currentText().isEmpty());
    PressKey(Council(), Qt::Key_Return);

    EXPECT_EQ(QApplication::focusWidget(), Crm());
    EXPECT_EQ(Shown(), QStringList({"", "", "", ""}));
    EXPECT_EQ(Stored(), QStringList({"", "", "", ""}));
}

struct EscCase {
    const char* name;
    QVariant paid;
    const char* shown;  // the name field after Esc
};

void PrintTo(const EscCase& c, std::ostream* os) {
    *os << c.name;
}

class PrescriberEscTest : public PrescriberFieldsTest,
                          public ::testing::WithParamInterface<EscCase> {};

TEST_P(PrescriberEscTest, EscGivesTheNameBackUnlessTheOrderIsPaid) {
    LogIn(QString(), GetParam().paid);
    Name()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    Name()->selectAll();
    QTest::keyClicks(Name(), "DR. OUTRO");
    PressKey(Name(), Qt::Key_Escape);
    EXPECT_EQ(Name()->text(), GetParam().shown);
    EXPECT_EQ(QApplication::focusWidget(), Name());
}

INSTANTIATE_TEST_SUITE_P(Orders, PrescriberEscTest,
                         ::testing::Values(EscCase{"Unpaid", QVariant(), "DR. CARLOS ALBERTO LIMA"},
                                           EscCase{"Paid", QDate(2026, 6, 9), "DR. OUTRO"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A closed order asks for the supervisor's code on entry, and nothing is looked up.
TEST_F(PrescriberFieldsTest, AClosedOrderAsksForTheCodeInsteadOfLookingUp) {
    WriteSettings({{"BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO.:", "Bloquear"}});
    LogIn("01");
    OnDialog(Cancel);
    Crm()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();

    EXPECT_TRUE(Form().password->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Form().password->Edit1);
    EXPECT_NE(Crm()->palette().color(QPalette::Base), kInfoBackground);
    EXPECT_TRUE(dialogs_.isEmpty());
    EXPECT_FALSE(DM->MEDICOS.Active());
    EXPECT_EQ(Stored(), QStringList({"DR. CARLOS ALBERTO LIMA", "123456", "CRM", "SP"}));
}

}  // namespace
}  // namespace velkoran::testing
