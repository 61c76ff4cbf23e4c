#include "app/scrambler/password_scrambler.h"
#include "app/startup/form_activate.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm5.h"
#include "data/seed/demo_seed.h"
#include "data/session/login_values.h"
#include "platform/format_settings.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <ostream>

namespace velkoran::testing {
namespace {

const QString kInUseQuestion = QStringLiteral(
    "A área de trabalho deste usuário já encontra-se em uso no momento. Clique em \"Yes\" para "
    "fechar o programa ou em \"No\" para entrar assim mesmo.");
const QString kInUseConfirmation = QStringLiteral(
    "Confirma que deseja usar esta área de trabalho mesmo com indicação de \"em uso no "
    "momento\"?");
const QString kJoaoSeedActivity = QStringLiteral("Ultima atividade: 11/12/26 08:00:00");
const QString kLoginActivity = QStringLiteral("Ultima atividade: 11/12/26 10:00:00");

TEST_F(LoginTest, TheDemoUserLogsInAndReachesTheOrderScreen) {
    StartAtLoginPanel();
    TForm1& form = *program_->form1;
    const QString seedActivity = Station("ATCAIXA", "01");

    TypeLogin("maria", "1234");

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(FileBytes("LOGON.LLF"),
              CodificaSenha(QByteArray("MARIA")) + "\r\nMARIA\r\n11/12/26\r\n10:00:00\r\n");
    EXPECT_EQ(FileBytes("ultativ.LLF"), "11/12/26\r\n10:00:00\r\n");
    EXPECT_TRUE(QDir(ProgramPath("LOG")).exists());
    EXPECT_EQ(Station("EMUSO", "01"), "S");
    EXPECT_EQ(Station("ATCAIXA", "01"), kLoginActivity);
    EXPECT_EQ(form.windowTitle(),
              "  VELKORAN - Produtos Prontos  -  Usuário: \"MARIA\"   Estação: 01");
    EXPECT_EQ(CurrentStation, "01");
    EXPECT_EQ(CurrentUserName, "MARIA");
    EXPECT_EQ(LoginName, "MARIA");
    EXPECT_EQ(UserAccess, schema::AccessGranting("MARIA", 20));
    EXPECT_TRUE(form.order.PainelPedidos->isVisible());
    EXPECT_FALSE(form.login.PainelLogin->isVisible());
    EXPECT_TRUE(form.login.EditNome->text().isEmpty());
    EXPECT_TRUE(form.login.EditSenhaU->text().isEmpty());
    EXPECT_TRUE(form.buttons.BotAddItem->isEnabled());
    EXPECT_TRUE(form.order.DBComboBox5->isEnabled());
    const QStringList types = {"Pedido", "Orçam", "Cancel", "Repos", "Remanej"};
    QStringList shown;
    for (int i = 0; i < form.order.DBComboBox5->count(); ++i) {
        shown << form.order.DBComboBox5->itemText(i);
    }
    EXPECT_EQ(shown, types);
    EXPECT_TRUE(DM2->PEDIDOS.Active());
    EXPECT_TRUE(DM2->PEDIDOS.IsEmpty());
    EXPECT_NE(seedActivity, kLoginActivity);

    // Esc no longer closes the program once the user is in.
    PressKey(form.order.PainelPedidos, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(LoginTest, EnterMovesFromTheNameToThePasswordAndUpperCasesTheName) {
    StartAtLoginPanel();
    LoginPanel& panel = program_->form1->login;
    panel.EditNome->setFocus();
    panel.EditNome->setText("joão d'ávila");
    PressKey(panel.EditNome, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), panel.EditSenhaU);
    EXPECT_EQ(panel.EditNome->text(), "JOÃO D'ÁVILA");
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// A password shows one "#" for each character typed, at the login and in the supervisor's code
// over a closed order alike.
TEST_F(LoginTest, PasswordFieldsShowAHashForEachCharacter) {
    StartAtLoginPanel();
    QLineEdit* login = program_->form1->login.EditSenhaU;
    login->setFocus();
    QTest::keyClicks(login, "1234");
    EXPECT_EQ(login->displayText(), "####");
    login->clear();
    TypeLogin("maria", "1234");
    QLineEdit* code = program_->form1->password->Edit1;
    QTest::keyClicks(code, "987");
    EXPECT_EQ(code->displayText(), "###");
}

// Each refusal keeps the login panel up with the focus on the field to correct; nothing is
// written and no station is taken.
TEST_F(LoginTest, RefusedLoginsSayWhyAndLeaveTheFocusOnTheFieldToCorrect) {
    StartAtLoginPanel();
    TForm1& form = *program_->form1;
    struct Case {
        const char* name;
        const char* password;
        const char* message;
        QLineEdit* focus;
    };
    const Case cases[] = {
        {"", "1234", "Não foi informado o Nome do Usuário.", form.login.EditNome},
        {"Zé", "1234", "Usuário ZÉ não autorizado", form.login.EditNome},
        {"maria", "4321", "Senha incorreta. Tente novamente.", form.login.EditSenhaU},
        // PEDRO lacks the right to this module; the focus stays where the user pressed Enter.
        {"pedro", "1111", "Usuário PEDRO não autorizado", form.login.EditSenhaU},
        // 32 characters scramble to the empty text and match nobody.
        {"MARIAMARIAMARIAMARIAMARIAMARIAMA", "1234",
         "Usuário MARIAMARIAMARIAMARIAMARIAMARIAMA não autorizado", form.login.EditNome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = prompts_.records().size();
        TypeLogin(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        ASSERT_EQ(prompts_.records().size(), before + 1);
        EXPECT_EQ(prompts_.records().back().text, QString::fromUtf8(c.message));
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
        EXPECT_TRUE(form.login.PainelLogin->isVisible());
        EXPECT_FALSE(form.order.PainelPedidos->isVisible());
    }
    EXPECT_TRUE(FileBytes("LOGON.LLF").isEmpty());
    EXPECT_EQ(Station("EMUSO", "01"), "N");
    EXPECT_TRUE(CurrentStation.isEmpty());

    // After any number of refusals the right password still gets in.
    TypeLogin("maria", "1234");
    EXPECT_EQ(CurrentStation, "01");
}

struct InUseCase {
    const char* answers;
    std::vector<int> script;
    bool loggedIn;
};

void PrintTo(const InUseCase& c, std::ostream* os) {
    *os << c.answers;
}

class StationInUseTest : public LoginTest, public ::testing::WithParamInterface<InUseCase> {};

// JOAO's station is marked in use by another copy of the program: the user may leave, or
// confirm twice and share it.
TEST_P(StationInUseTest, TheStationIsTakenOnlyAfterTwoAnswers) {
    const InUseCase& c = GetParam();
    StartAtLoginPanel();
    TForm1& form = *program_->form1;
    prompts_.answer(c.script[0], kInUseQuestion);
    if (c.script.size() > 1) {
        prompts_.answer(c.script[1], kInUseConfirmation);
    }

    TypeLogin("joao", "4321");

    EXPECT_EQ(prompts_.pendingAnswers(), 0u);
    EXPECT_EQ(prompts_.records().size(), c.script.size());
    EXPECT_EQ(form.isVisible(), c.loggedIn);
    EXPECT_EQ(CurrentStation, c.loggedIn ? "02" : "");
    EXPECT_EQ(Station("EMUSO", "02"), "S");
    EXPECT_EQ(Station("ATCAIXA", "02"), c.loggedIn ? kLoginActivity : kJoaoSeedActivity);
    // Leaving without a station releases nothing; the exit marker goes to the work folder
    // without a station.
    EXPECT_EQ(WorkFile("", "Saida.txt"), c.loggedIn ? "" : "Fim\r\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, StationInUseTest,
                         ::testing::Values(InUseCase{"Yes", {mrYes}, false},
                                           InUseCase{"NoThenNo", {mrNo, mrNo}, false},
                                           InUseCase{"NoThenYes", {mrNo, mrYes}, true}),
                         [](const auto& info) { return std::string(info.param.answers); });

// A station row without a work-area name: the user is told, the station is marked and the
// program ends, whose close handler releases the station again.
TEST_F(LoginTest, AStationWithoutAWorkAreaNameEndsTheProgramAndReleasesTheStation) {
    StartAtLoginPanel();
    UpdateCentral("update ESTACOES set DATBASNAM = '' where ESTACAO = ?", {"01"});

    TypeLogin("maria", "1234");

    EXPECT_EQ(prompts_.texts(),
              QStringList{"Correção necessária na tabela de estações: Não foi especificada a "
                          "área de trabalho do usuário \"MARIA\". Favor corrigir antes de "
                          "prosseguir."});
    EXPECT_FALSE(program_->form1->isVisible());
    EXPECT_EQ(CurrentStation, "01");
    EXPECT_EQ(Station("ATCAIXA", "01"), kLoginActivity);
    EXPECT_EQ(Station("EMUSO", "01"), "");
    EXPECT_EQ(WorkFile("01", "Saida.txt"), "Fim\r\n");
}

TEST_F(LoginTest, AUserWithoutAStationRowIsToldWhyAndTheProgramEnds) {
    StartAtLoginPanel();
    UpdateCentral("delete from ESTACOES where ESTACAO = ?", {"01"});

    TypeLogin("maria", "1234");

    const QString cr = "\r";
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Não foi possível selecionar uma área de trabalho para o usuário "
                          "\"MARIA\". " +
                          cr + cr + "Causas prováveis: " + cr + cr +
                          "  1) Na tabela \"Estacoes.db\" não foi incluída uma estação para o "
                          "usuário \"MARIA\"." +
                          cr +
                          "     Obs: Criar também a área de trabalho física (pasta "
                          "C:\\Velkoran\\InterfacXX) para este usuário." +
                          cr + "  --> Favor contactar o suporte técnico da ZUQ SISTEMAS <--"});
    EXPECT_FALSE(program_->form1->isVisible());
    EXPECT_TRUE(CurrentStation.isEmpty());
}

// Names reach the database as bound values: a name with an apostrophe finds its station
// (stored in lower case) and its open orders.
TEST_F(LoginTest, ANameWithAnApostropheLogsInAndGetsItsOpenOrders) {
    StartAtLoginPanel();
    const QString name = QStringLiteral("D'ÁVILA");
    UpdateCentral("insert into USUARIOS (USUARIO, CODIGO, SENHA, ACESSO) values (?, ?, ?, ?)",
                  {CodificaSenha(name), "009", CodificaSenha(QStringLiteral("SENHA")),
                   schema::AccessGranting(name, 20)});
    UpdateCentral("insert into ESTACOES (ESTACAO, DATBASNAM, EMUSO, USUARIO) values (?, ?, ?, ?)",
                  {"03", "Interfac03", "", "d'ávila"});
    AddWorkAreaOrder("03", 4, name, "Pedido", "", "R");
    AddWorkAreaOrder("01", 9, name, "Orçam", "", QVariant());
    AddWorkAreaOrder("03", 2, name, "Pedido", "", "R");
    AddWorkAreaOrder("03", 7, name, "Pedido", "", "T");
    AddWorkAreaOrder("03", 8, "D'AVILA", "Pedido", "", "R");

    TypeLogin("d'ávila", "senha");

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(CurrentStation, "03");
    EXPECT_EQ(Station("EMUSO", "03"), "S");
    EXPECT_EQ(program_->form1->windowTitle(),
              "  VELKORAN - Produtos Prontos  -  Usuário: \"D'ÁVILA\"   Estação: 03");
    // The user's open orders of every station, by station and number, on the last one.
    TClientDataSet& orders = DM2->PEDIDOS;
    QStringList loaded;
    for (orders.First(); !orders.Eof(); orders.Next()) {
        loaded << orders.FieldByName("ESTACAO").AsString() + "." +
                      orders.FieldByName("NPEDIDO").AsString();
    }
    EXPECT_EQ(loaded, (QStringList{"01.9", "03.2", "03.4"}));
    orders.Last();
    EXPECT_EQ(orders.RecNo(), 3);
}

TEST_F(LoginTest, OnTheLoginPanelEscCancelsAndEndsTheProgram) {
    StartAtLoginPanel();
    TForm1& form = *program_->form1;
    PressKey(form.login.EditNome, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.login.PainelLogin->isVisible());
    EXPECT_EQ(WorkFile("", "Saida.txt"), "Fim\r\n");
    EXPECT_EQ(Station("EMUSO", "02"), "S");
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(LoginTest, ClosingReleasesTheStationAndLeavesTheExitMarker) {
    StartAtLoginPanel();
    TForm1& form = *program_->form1;
    TypeLogin("maria", "1234");
    ASSERT_EQ(Station("EMUSO", "01"), "S");
    ASSERT_TRUE(QDir().mkpath(ProgramPath("Interfac01")));
    ASSERT_TRUE(writeLines(ProgramPath("Interfac01/Em_Uso.txt"), {"MARIA"}));

    form.close();

    EXPECT_FALSE(QFile::exists(ProgramPath("Interfac01/Em_Uso.txt")));
    EXPECT_EQ(WorkFile("01", "Saida.txt"), "Fim\r\n");
    EXPECT_EQ(Station("EMUSO", "01"), "");
    // The separators are back as they were before the activation switched them.
    EXPECT_EQ(processFormatSettings().decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(processFormatSettings().thousandSeparator, QLatin1Char('.'));
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// What the clerk typed into the order and its item before leaving stays in the work area.
TEST_F(LoginTest, ClosingKeepsTheChangesOfTheCurrentOrder) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 8, "MARIA", QStringLiteral("Orçam"), "", "R");
    UpdateInterface(
        "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, NUMLOTEMEDICAM, DESCRICAO, QDE) "
        "values ('01', 8, 1, '7891000000011', 'DIP2401', 'DIPIRONA', 1)",
        {});
    TypeLogin("maria", "1234");
    DM2->PEDIDOS.Edit();
    DM2->PEDIDOS.FieldByName("PACIENTE").SetAsString("Ana");
    DM2->PEDIDOS.FieldByName("CODENTREGA").SetAsString("FA");
    DM2->ITENS.Edit();
    DM2->ITENS.FieldByName("QDE").SetAsFloat(3);

    program_->form1->close();

    EXPECT_EQ(
        Interface("select PACIENTE || ' ' || CODENTREGA from PEDIDOS where NPEDIDO = 8").toString(),
        "Ana FA");
    EXPECT_EQ(Interface("select QDE from ITENS where NPEDIDO = 8").toDouble(), 3);
    EXPECT_EQ(Station("EMUSO", "01"), "");
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// The company record cannot be read once the clerk is in (the central server is gone for
// the module that reads it): the failure is reported once, the session goes on, and closing
// the window frees the station as ever.
TEST_F(LoginTest, AnUnreadableCompanyRecordAfterLoginLeavesTheSessionOpen) {
    StartAtLoginPanel();
    TForm1& form = *program_->form1;
    TypeLogin("maria", "1234");
    ASSERT_EQ(Station("EMUSO", "01"), "S");
    TSQLConnection& company = DM5->SQLConnection5;
    const QString reachable = company.ParamValue("Database");
    company.Close();
    company.SetParamValue("Database", "127.0.0.1/1:C:\\velkoran\\dados\\velkoran.bd");

    FormActivate();
    FormActivate();

    EXPECT_FALSE(halt_->Status().has_value());
    EXPECT_EQ(prompts_.records().size(), 1u);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.order.PainelPedidos->isVisible());
    company.SetParamValue("Database", reachable);
    form.close();
    EXPECT_EQ(Station("EMUSO", "01"), "");
    EXPECT_EQ(WorkFile("01", "Saida.txt"), "Fim\r\n");
}

struct CloseCase {
    const char* name;
    const char* mandatoryPrint;
    const char* type;
    const char* vetf;
    bool warned;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseWithOrderTest : public LoginTest, public ::testing::WithParamInterface<CloseCase> {};

// With mandatory printing, an unprinted "Pedido" or "Repos" as the current order keeps the
// station in use when the window closes; any other order does not.
TEST_P(CloseWithOrderTest, AnUnprintedOrderKeepsTheStationInUse) {
    const CloseCase& c = GetParam();
    WriteSettings({{"IMPRESSAO OBRIGATORIA DA REQUISICAO............:", c.mandatoryPrint}});
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 8, "MARIA", QString::fromUtf8(c.type), c.vetf, "R");
    TypeLogin("maria", "1234");
    ASSERT_TRUE(QDir().mkpath(ProgramPath("Interfac01")));
    ASSERT_TRUE(writeLines(ProgramPath("Interfac01/Em_Uso.txt"), {"MARIA"}));

    program_->form1->close();

    EXPECT_FALSE(program_->form1->isVisible());
    if (c.warned) {
        // Moving to the last order at login already leaves the unprinted order once, and the
        // order rules warn about it then; the close warns again.
        EXPECT_EQ(prompts_.texts(),
                  (QStringList{"ATENÇÃO: O pedido 01.8 NÃO FOI IMPRESSO AINDA (3).",
                               "ATENÇÃO: O pedido 01.8 NÃO FOI IMPRESSO AINDA (2)."}));
        EXPECT_TRUE(QFile::exists(ProgramPath("Interfac01/Em_Uso.txt")));
        EXPECT_FALSE(QFile::exists(ProgramPath("Interfac01/Saida.txt")));
        EXPECT_EQ(Station("EMUSO", "01"), "S");
    } else {
        EXPECT_TRUE(prompts_.texts().isEmpty());
        EXPECT_FALSE(QFile::exists(ProgramPath("Interfac01/Em_Uso.txt")));
        EXPECT_EQ(WorkFile("01", "Saida.txt"), "Fim\r\n");
        EXPECT_EQ(Station("EMUSO", "01"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, CloseWithOrderTest,
                         ::testing::Values(CloseCase{"UnprintedPedido", "Sim", "Pedido", "", true},
                                           CloseCase{"UnprintedRepos", "Sim", "Repos", "1", true},
                                           CloseCase{"ClosedPedido", "Sim", "Pedido", " 1", false},
                                           CloseCase{"Quote", "Sim", "Orçam", "", false},
                                           CloseCase{"Cancelled", "Sim", "Cancel", "", false},
                                           CloseCase{"PrintingNotMandatory", "Nao", "Pedido", "",
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close killed after its central commit left the order in the work area too: the login
// completes it. A restored order, closed centrally with the same count, stays open.
TEST_F(LoginTest, LoginCompletesACloseInterruptedAfterItsCentralCommit) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 905, "MARIA", "Pedido", "000", "R");
    UpdateCentral(
        "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, IMPORTADO, "
        "ENTREGUEPOR, SITENTREGA) values (?, ?, ?, ?, ?, ?, ?)",
        {"01", 905, "Pedido", "010", "R", "1", "P1"});
    AddWorkAreaOrder("01", 906, "MARIA", "Pedido", " 1", "R");
    UpdateInterface("update PEDIDOS set ENTREGUEPOR = '2' where NPEDIDO = 906", {});
    UpdateCentral(
        "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, IMPORTADO, "
        "ENTREGUEPOR, SITENTREGA) values (?, ?, ?, ?, ?, ?, ?)",
        {"01", 906, "Pedido", " 1", "R", "2", "P1"});

    TypeLogin("maria", "1234");

    const QString count = "select count(*) from PEDIDOS where ESTACAO = '01' and NPEDIDO = ?";
    EXPECT_EQ(Interface(count, {905}).toInt(), 0);
    EXPECT_EQ(Central(count, {905}).toInt(), 1);
    EXPECT_EQ(Interface(count, {906}).toInt(), 1);
    EXPECT_EQ(Central(count, {906}).toInt(), 1);
}

}  // namespace
}  // namespace velkoran::testing
