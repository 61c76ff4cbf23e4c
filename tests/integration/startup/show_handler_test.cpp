/*
 * Runs the main window's show handler and the login panel through the StartupTest fixture, which
 * provides a started program, a temporary settings file and the shared demo databases. The tests
 * cover the limit on surcharge rows, Esc on the login panel, a remembered logon, and the access
 * read from the activity log. They also cover an unreachable database and settings that are not
 * integers. Where cases loop, each makes a fresh program and, where the program may end, a fresh
 * halt trap. It then resets the program so the next Start begins anew.
 */
#include "app/scrambler/password_scrambler.h"
#include "app/startup/form_show.h"
#include "data/seed/demo_seed.h"
#include "data/session/login_values.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "tests/integration/startup/startup_fixture.h"
#include "tests/support/embedded_data_folder.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <optional>

namespace velkoran::testing {
namespace {

TEST_F(StartupTest, MoreThanTenSurchargeRowsAreReportedOnce) {
    WriteSettings({{"UTILIZAR TABELA DE ACRESCIMOS DA HOMEOPATIA....:", "Sim"}});
    const QString message = QStringLiteral(
        "Erro: A tabela de acréscimos da homeopatia não poderia ter mais de 10 registros. "
        "Favor corrigir.");
    // Ten rows pass silently; eleven and fourteen each give the one message, not one per extra
    // row.
    const std::pair<int, QStringList> cases[] = {{10, {}}, {11, {message}}, {14, {message}}};
    for (const auto& [rows, shown] : cases) {
        SCOPED_TRACE(rows);
        // A new program per case, because the show handler runs only on a window's first show.
        Start();
        ExecuteCentral(QStringLiteral("delete from ACRESHOM"));
        for (int row = 0; row < rows; ++row) {
            // DE and ATE both take the row number, so each row covers its own single value.
            ExecuteCentral(QStringLiteral("insert into ACRESHOM (DE, ATE, ACRESCIMO) "
                                          "values (%1, %1, 1.5)")
                               .arg(row));
        }
        // Fresh prompts per case, so texts() holds only this run's messages and any unscripted
        // problem fails the test.
        prompts_ =
            ScriptedPrompts([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        ShowAndActivate();
        EXPECT_EQ(prompts_.texts(), shown);
        // The message does not stop the start: the login panel still shows.
        EXPECT_TRUE(program_->form1->login.PainelLogin->isVisible());
        program_.reset();
    }
}

TEST_F(StartupTest, EscOnTheLoginPanelClicksCancela) {
    Start();
    TForm1& form = *program_->form1;
    // Before the show the order screen's close button answers Esc; the show handler hands that
    // role to the login panel's cancel button.
    EXPECT_EQ(form.CancelButton(), form.buttons.FechPedidos);
    ShowAndActivate();
    int clicks = 0;
    QObject::connect(form.login.BotCancSenha, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::keyClick(form.login.EditNome, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StartupTest, ARecentRememberedLogonIsReadBack) {
    const QString name = CodificaSenha(QStringLiteral("MARIA"));
    QDir().mkpath(ProgramPath(QStringLiteral("Interfac")));
    // LOGON.LLF holds the scrambled name, the login, a date and a time; ULTATIV.LLF's last
    // activity is 09:58 on the fixed clock's day, two minutes before its 10:00.
    ASSERT_TRUE(writeLines(ProgramPath(QStringLiteral("Interfac/LOGON.LLF")),
                           {name, "maria", "11/12/26", "08:00:00"}));
    ASSERT_TRUE(
        writeLines(ProgramPath(QStringLiteral("Interfac/ULTATIV.LLF")), {"11/12/26", "09:58:00"}));
    Start();
    ShowAndActivate();
    // The remembered logon file is kept and a LOG entry is made in the program folder.
    EXPECT_TRUE(QFileInfo::exists(ProgramPath(QStringLiteral("Interfac/LOGON.LLF"))));
    EXPECT_TRUE(QFileInfo::exists(ProgramPath(QStringLiteral("LOG"))));
    // The scrambled name becomes the current user and the plain one the upper-case login name.
    EXPECT_EQ(CurrentUserName, name);
    EXPECT_EQ(UpperLoginName, "MARIA");
    EXPECT_EQ(UserAccess, schema::AccessGranting(QStringLiteral("MARIA"), 20));
    // The user logs in again all the same.
    EXPECT_TRUE(program_->form1->login.PainelLogin->isVisible());
}

TEST_F(StartupTest, OpenActivityLogGivesTheAccessOfAUserWhoMayReenter) {
    struct Case {
        const char* name;
        QString scrambled;
        QString access;
    };
    const Case cases[] = {
        {"MARIA", CodificaSenha(QStringLiteral("MARIA")),
         schema::AccessGranting(QStringLiteral("MARIA"), 20)},
        {"PEDRO", CodificaSenha(QStringLiteral("PEDRO")), QString()},  // access text "AB"
        {"NINGUEM", CodificaSenha(QStringLiteral("NINGUEM")), QString()},
        {"", QString(), QString()},
    };
    // One program serves every case: OpenActivityLog is called directly, without showing the
    // window.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentUserName = c.scrambled;
        RememberedLoginName = QLatin1String(c.name);
        // Only MARIA gets an access back; PEDRO, NINGUEM and an empty name all give an empty
        // string.
        EXPECT_EQ(OpenActivityLog(), c.access);
    }
    EXPECT_TRUE(QFileInfo::exists(ProgramPath(QStringLiteral("LOG"))));
}

// A database the login panel reads that cannot be attached, on the central server or embedded
// (attached ahead of the show handler then), is reported where the show handler first reads
// it, with the same messages in the same order.
TEST_F(StartupTest, AnUnreachableDatabaseIsReportedAndTheLoginPanelStaysHidden) {
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded);
        // A server address with port 1 cannot be reached; the embedded case leaves the address
        // empty and attaches a new data folder instead.
        WriteSettings(
            {{"IP DO SERVIDOR CENTRAL.........................:", embedded ? "" : "127.0.0.1/1"}});
        std::optional<EmbeddedDataFolder> empty;
        if (embedded) {
            empty.emplace();
        }
        prompts_ =
            ScriptedPrompts([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        // A new trap per case, since the last case's trap already holds a status.
        halt_.emplace();
        Start();
        program_->form1->show();
        // The window is only shown, not activated; the handler must end the program within the
        // five seconds WaitUntil allows.
        WaitUntil([&] { return halt_->Status().has_value(); });

        const QStringList texts = prompts_.texts();
        // Exactly three messages: the colour table, the suggestion about the central server
        // setting, and the failure of the defaults table.
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[0],
                  "Não foi possível abrir a tabela de cores personalizadas. Serão usadas as cores "
                  "padrão do sistema.");
        EXPECT_EQ(texts[1],
                  "Sugestão: Verifique o parâmetro \"IP DO SERVIDOR CENTRAL\" no arquivo "
                  "\"VELKORAN.INI\".");
        // The defaults table fails next and stops the show handler: the failure is reported
        // and the program ends, without a login panel to log in to.
        for (qsizetype i = 2; i < texts.size(); ++i) {
            // Messages from the third on are the fatal ones, each with an OK button and a stop
            // icon.
            EXPECT_EQ(prompts_.records()[i].buttons, unsigned(MB_OK | MB_ICONSTOP)) << i;
        }
        EXPECT_EQ(halt_->Status(), kFatalStartStatus);
        EXPECT_FALSE(program_->form1->login.PainelLogin->isVisible());
        program_.reset();
    }
}

// A settings file without a usable integer where the show handler needs one names the
// setting and its value and ends the program; the order screen is never usable meanwhile.
TEST_F(StartupTest, ASettingThatIsNoIntegerEndsTheProgramNamingIt) {
    struct Case {
        const char* name;
        QStringList lines;
        QString message;
    };
    // The label is kept as the settings file spells it; any other spelling would not be found.
    const QString width = "LAGURA DA REQUISICAO (QDE TRACOS)..............:";
    const QString days = "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....:";
    const QString revisit = "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15";
    auto notAnInteger = [](const QString& label, const QString& value) {
        return "O parâmetro \"" + label + " " + value +
               "\" do arquivo VELKORAN.INI não é um número inteiro. Execute o programa "
               "Transilo.exe para corrigi-lo.";
    };
    // The width is read first, so an empty file names it with an empty value; "4O" has the letter
    // O; a days line cut to 30 characters no longer carries its whole label, so it reads as
    // missing.
    const Case cases[] = {
        {"empty file", {}, notAnInteger(width, "")},
        {"width not a number", {width + " 4O", revisit}, notAnInteger(width, "4O")},
        {"days line missing", {width + " 40", revisit}, notAnInteger(days, "")},
        {"days line cut", {width + " 40", days.left(30), revisit}, notAnInteger(days, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_ = ScriptedPrompts();
        halt_.emplace();
        // Written directly rather than by WriteSettings, so the file holds only the case's lines.
        ASSERT_TRUE(writeLines(ProgramPath("VELKORAN.INI"), c.lines));
        Start();
        program_->form1->show();
        WaitUntil([&] { return halt_->Status().has_value(); });
        EXPECT_EQ(halt_->Status(), kFatalStartStatus);
        ASSERT_FALSE(prompts_.texts().isEmpty());
        EXPECT_EQ(prompts_.texts().last(), c.message);
        EXPECT_FALSE(program_->form1->login.PainelLogin->isVisible());
        // The add-item button and the items grid stay disabled, so the order screen cannot be used
        // while the program ends.
        EXPECT_FALSE(program_->form1->buttons.BotAddItem->isEnabled());
        EXPECT_FALSE(program_->form1->order.DBGridItens->isEnabled());
        program_.reset();
    }
}

}  // namespace
}  // namespace velkoran::testing
