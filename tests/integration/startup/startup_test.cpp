/*
 * Starts the program through the StartupTest fixture and checks what start, first show and
 * activation of the main window leave behind. This covers the end without a settings file, the
 * data modules and windows with their titles and sizes, and the text files made on first start. It
 * also covers the login panel and order screen the show handler prepares, and the settings it
 * reads. Other tests tell the show handler, which runs once, from the activation handler, which
 * runs again after a dialog. They do so by deleting the files each one writes and watching which
 * come back. Activation swaps the number separators and reads and checks the company record; a
 * failing record ends the program with the fatal status.
 */
#include "app/startup/form_activate.h"
#include "app/startup/screen_values.h"
#include "app/velkoran_application.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm5.h"
#include "data/rules/batch_choice.h"
#include "data/rules/central_rules.h"
#include "data/session/login_values.h"
#include "data/session/site_values.h"
#include "data/settings/site_settings.h"
#include "platform/format_settings.h"
#include "tests/integration/startup/startup_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"
#include "ui/tcolor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace velkoran::testing {
namespace {

// The demo company's CNPJ, the value TearDown restores in DADOSGER.
const char kCnpj[] = "11222333000181";

// Finds a main window among the top-level widgets by its type, shown or not.
bool anyMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<TForm1*>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

TEST_F(StartupTest, WithoutTheSettingsFileTheProgramEndsBeforeAnyWindow) {
    QFile::remove(ProgramPath(QStringLiteral("VELKORAN.INI")));
    // RunProgram returns the status the program ends with rather than ending the process.
    EXPECT_EQ(RunProgram(Application()), kFatalStartStatus);
    EXPECT_EQ(prompts_.texts(), QStringList{"Arquivo VELKORAN.INI não encontrado. Execute o "
                                            "programa Transilo.exe para criá-lo."});
    EXPECT_FALSE(anyMainWindow());
    // The global main-window pointer stays null: no window was made before the program stopped.
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartupTest, StartUpCreatesModulesAndWindowsWithTheDesignedTitles) {
    Start();
    EXPECT_EQ(Application().applicationDisplayName(), "VELKORAN - PedidosK");
    // The globals other code uses point at the objects the program owns.
    EXPECT_EQ(Form1, program_->form1.get());
    EXPECT_EQ(Form3, program_->form3.get());
    EXPECT_EQ(DM5, program_->dm5.get());
    EXPECT_EQ(DM2, program_->dm2.get());
    EXPECT_EQ(Form1->windowTitle(), " VELKORAN  -  Dispensação de Medicamentos - versão 2014");
    EXPECT_EQ(Form1->size(), QSize(808, 608));
    EXPECT_EQ(Form1->orderDate.Painel_Data_Pedido->pos(), QPoint(8, 80));
    EXPECT_EQ(processFormatSettings().shortDateFormat, "dd/mm/yyyy");
    // 15 comes from the last of the settings every test writes.
    EXPECT_EQ(Settings().PatientRevisitDays, 15);
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(StartupTest, FirstStartCreatesTheTextFilesWithTheirDefaults) {
    Start();
    ShowAndActivate();
    // Each file is written with CRLF line ends; the number in adic.txt becomes the supervisor key.
    const std::pair<const char*, QByteArray> files[] = {
        {"DiagIni.txt", "Entrando em Pedidos\r\n"},
        {"adic.txt", "7391\r\n"},
        {"Interfac/ObsConv.txt",
         "Autorizo o desconto na folha de pagamento\r\n\r\nAss:_______________________________"
         "______\r\n"},
        {"Interfac/Textos.txt", "Por motivos tecnicos serao usadas\r\ncapsulas no lugar de 1\r\n"},
        {"versao.txt", "13\r\n"},
    };
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileBytes(QLatin1String(name)), contents);
    }
    EXPECT_EQ(SupervisorKeyNumber, 7391);
}

TEST_F(StartupTest, ExistingFilesAreKeptAndTheTraceFileIsReplaced) {
    const std::pair<const char*, QByteArray> kept[] = {
        {"adic.txt", "1234\r\n"},
        {"Interfac/ObsConv.txt", "outro texto\r\n"},
        {"Interfac/Textos.txt", "outro texto\r\n"},
        {"versao.txt", "14\r\n"},
    };
    QDir().mkpath(ProgramPath(QStringLiteral("Interfac")));
    for (const auto& [name, contents] : kept) {
        QFile file(ProgramPath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // An old trace file, which the start must replace rather than keep.
    QFile trace(ProgramPath(QStringLiteral("DiagIni.txt")));
    ASSERT_TRUE(trace.open(QIODevice::WriteOnly));
    trace.write("Saindo\r\n");
    trace.close();

    Start();
    ShowAndActivate();
    for (const auto& [name, contents] : kept) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileBytes(QLatin1String(name)), contents);
    }
    EXPECT_EQ(FileBytes(QStringLiteral("DiagIni.txt")), "Entrando em Pedidos\r\n");
    // The key is read from the existing adic.txt, not from the default.
    EXPECT_EQ(SupervisorKeyNumber, 1234);
}

TEST_F(StartupTest, ShowLeavesTheLoginPanelAndPreparesTheOrderScreen) {
    // The start turns these three values into others, as the checks below show: the six-zero mask
    // into four zeros, "Utiliza ECF" into "Nao utiliza ECF", and "dez" into five minutes.
    WriteSettings({{"MASCARA P/ FORMATACAO DO N.PEDIDO NA REQUISICAO:", "000000"},
                   {"ECF UTILIZADO..................................:", "Utiliza ECF"},
                   {"TEMPO PARA LOGOFF AUTOMATICO...................:", "dez"}});
    Start();
    ShowAndActivate();
    TForm1& form = *program_->form1;

    EXPECT_TRUE(form.login.PainelLogin->isVisible());
    EXPECT_EQ(form.login.PainelLogin->geometry(), QRect(216, 173, 331, 130));
    EXPECT_FALSE(form.order.PainelPedidos->isVisible());
    // After the show, Esc belongs to the login panel's cancel button.
    EXPECT_EQ(form.CancelButton(), form.login.BotCancSenha);
    EXPECT_TRUE(form.login.EditNome->hasFocus());
    EXPECT_TRUE(form.buttons.FechPedidos->isEnabled());
    EXPECT_FALSE(form.buttons.BotAddItem->isEnabled());
    EXPECT_FALSE(form.order.DBComboBox5->isEnabled());
    // 30 is the days setting for searching orders.
    EXPECT_EQ(form.search.PainelPesqPedido3()->Edit7->text(), "30");
    EXPECT_EQ(form.windowTitle(), " VELKORAN  -  Dispensação de Medicamentos - versão 2014");

    EXPECT_TRUE(Settings().UseOrderNumberMask);
    EXPECT_EQ(Settings().OrderNumberMask, "0000");
    EXPECT_EQ(Settings().FiscalPrinterChoice, "Nao utiliza ECF");
    EXPECT_EQ(Settings().AutoLogoffMinutes, 5);
    EXPECT_EQ(Settings().DailyFormulaCapacity, 100000);
    // From the two delivery-days settings every test writes.
    EXPECT_EQ(Settings().DeliveryDaysAfterFriday.Number, 3);
    EXPECT_EQ(Settings().DeliveryDaysMonToThu.Number, 1);
    EXPECT_EQ(CustomColour01, 32768);
    EXPECT_EQ(CustomColour05, 12632256);

    // Friday plus three days; the demo's stored delivery date (tomorrow) is earlier.
    EXPECT_EQ(DefaultDeliveryDate, QDate(2026, 12, 14));
    TClientDataSet& defaults = DM2->Padrao;
    // Reopened so the checks read the PADRAO row as the show handler stored it.
    defaults.Close();
    defaults.Open();
    EXPECT_EQ(defaults.FieldByName("DATAPEDIDO").AsDateTime().date(), QDate(2026, 12, 11));
    EXPECT_EQ(defaults.FieldByName("DATAENTREGA").AsDateTime().date(), QDate(2026, 12, 14));
    defaults.Close();
    // The order rules watch the capacity of that date.
    EXPECT_EQ(WorkingDeliveryDate(), QDate(2026, 12, 14));

    QStringList sellers;
    // Seller names as the combo holds them; they must already be in ascending text order, with the
    // first one selected.
    for (int i = 0; i < form.order.DBEdit18->count(); ++i) {
        sellers << form.order.DBEdit18->itemText(i);
    }
    QStringList sorted = sellers;
    sorted.sort();
    EXPECT_FALSE(sellers.isEmpty());
    EXPECT_EQ(sellers, sorted);
    EXPECT_EQ(form.order.DBEdit18->currentIndex(), 0);
    EXPECT_EQ(DM5->SQLDS_TabVend.CommandText(),
              "select CODIGOVENDEDOR, VENDEDOR from TABVEND order by CODIGOVENDEDOR");
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(StartupTest, TheShowHandlerRunsOnceAndActivationRunsAgainAfterADialog) {
    Start();
    ShowAndActivate();
    TForm1& form = *program_->form1;
    // Removed so their return shows which handler ran: activation writes versao.txt again, and the
    // show handler writes DiagIni.txt.
    QFile::remove(ProgramPath(QStringLiteral("DiagIni.txt")));
    QFile::remove(ProgramPath(QStringLiteral("versao.txt")));

    // Activating a dialog and then the main window again runs the activation handler once more.
    QDialog dialog(&form);
    dialog.show();
    dialog.activateWindow();
    WaitUntil([&] { return dialog.isActiveWindow(); });
    dialog.close();
    ShowAndActivate();
    EXPECT_TRUE(QFile::exists(ProgramPath(QStringLiteral("versao.txt"))));

    // Minimising, restoring, hiding and showing must not run the show handler a second time, so
    // DiagIni.txt stays gone.
    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    form.hide();
    form.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(ProgramPath(QStringLiteral("DiagIni.txt"))));
}

TEST_F(StartupTest, ComingBackFromAnotherProgramDoesNotRunTheActivationHandler) {
    Start();
    ShowAndActivate();
    QFile::remove(ProgramPath(QStringLiteral("versao.txt")));
    // What the window system does when the user goes to another program and comes back.
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(program_->form1->isActiveWindow());
    QApplication::setActiveWindow(program_->form1.get());
    ASSERT_TRUE(program_->form1->isActiveWindow());
    EXPECT_FALSE(QFile::exists(ProgramPath(QStringLiteral("versao.txt"))));
}

TEST_F(StartupTest, ActivationSwitchesTheSeparatorsAndReadsTheCompany) {
    Start();
    // Both values are set before the first activation, which clears them.
    LoginName = QStringLiteral("ANA");
    ExcludedBatch = QStringLiteral("L123");
    ShowAndActivate();
    const FormatSettings& format = processFormatSettings();
    // Activation puts '.' for decimals and ',' for thousands in force, and saves the ',' and '.'
    // it found.
    EXPECT_EQ(format.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(format.thousandSeparator, QLatin1Char(','));
    EXPECT_EQ(SavedDecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(SavedThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(CompanyName, "FARMACIA MODELO LTDA");
    EXPECT_EQ(CompanyCNPJ, kCnpj);
    EXPECT_TRUE(LoginName.isEmpty());
    EXPECT_TRUE(ExcludedBatch.isEmpty());

    // From the second activation on, the pair saved is the one the first put in force.
    FormActivate();
    EXPECT_EQ(SavedDecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(SavedThousandSeparator, QLatin1Char(','));
}

TEST_F(StartupTest, CompanyRecordRouting) {
    struct Case {
        const char* name;
        const char* firma;
        const char* cgc;
        const char* cnpj;
        const char* message;  // nullptr: the record passes
    };
    // Cases with an empty message expect this text followed by the CGC value, e.g. "CNPJ:
    // 11222333000182" for a wrong check digit.
    const char* const kCnpjMessage = "CNPJ da empresa inválido. Favor corrigir.\r\nCNPJ: ";
    // A number with every digit the same passes; CGC is checked before CNPJ, so a bad CGC fails
    // even with a good CNPJ beside it; 13 characters, punctuation and letters each fail as a bad
    // CNPJ.
    const Case cases[] = {
        {"valid CNPJ column", "FARMACIA MODELO LTDA", "", kCnpj, nullptr},
        {"valid CGC column", "FARMACIA MODELO LTDA", kCnpj, "", nullptr},
        {"valid CPF of a person", "ANA PAULA SOUZA", "52998224725", "", nullptr},
        {"one digit repeated", "FARMACIA MODELO LTDA", "00000000000000", "", nullptr},
        {"no company name", "", "", kCnpj,
         "Favor cadastrar a Empresa antes de executar esta rotina"},
        {"no number at all", "FARMACIA MODELO LTDA", "", "",
         "Favor cadastrar o CNPJ da Empresa antes de executar esta rotina"},
        {"CPF with a wrong check digit", "ANA PAULA SOUZA", "52998224726", "",
         "CPF do cliente inválido. Favor corrigir."},
        {"CNPJ with a wrong check digit", "FARMACIA MODELO LTDA", "11222333000182", "", ""},
        {"CGC is checked before CNPJ", "FARMACIA MODELO LTDA", "11222333000182", kCnpj, ""},
        {"13 characters", "FARMACIA MODELO LTDA", "1122233300018", "", ""},
        {"written with punctuation", "FARMACIA MODELO LTDA", "11.222.333/0001-81", "", ""},
        {"letters for check digits", "FARMACIA MODELO LTDA", "112223330001AB", "", ""},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecuteCentral(
            QStringLiteral("update DADOSGER set FIRMA = '%1', CGC = '%2', CNPJ = '%3'")
                .arg(QLatin1String(c.firma), QLatin1String(c.cgc), QLatin1String(c.cnpj)));
        CompanyName.clear();
        CompanyCNPJ.clear();
        prompts_ =
            ScriptedPrompts([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        // A local trap turns the halt into a ProgramHalt exception caught below, so the test goes
        // on to the next case.
        ScopedHaltTrap trap;
        bool ended = false;
        try {
            FormActivate();
        } catch (const ProgramHalt& halt) {
            ended = true;
            EXPECT_EQ(halt.Status(), kFatalStartStatus);
        }
        if (c.message == nullptr) {
            EXPECT_FALSE(ended);
            EXPECT_TRUE(prompts_.texts().isEmpty());
            EXPECT_EQ(CompanyName, QLatin1String(c.firma));
            // CompanyCNPJ takes the CNPJ column even when the number checked was the CGC, so it is
            // empty in the CGC case.
            EXPECT_EQ(CompanyCNPJ, QLatin1String(c.cnpj));
            continue;
        }
        const QString message = *c.message != '\0'
                                    ? QString::fromUtf8(c.message)
                                    : QString::fromUtf8(kCnpjMessage) + QLatin1String(c.cgc);
        EXPECT_TRUE(ended);
        EXPECT_EQ(trap.Status(), kFatalStartStatus);
        EXPECT_EQ(prompts_.texts(), QStringList{message});
        // A failing record leaves the company name unset.
        EXPECT_TRUE(CompanyName.isEmpty());
    }
}

TEST_F(StartupTest, AnInvalidCompanyEndsTheProgramWhenTheWindowIsActivated) {
    Start();
    // Blanking both numbers makes the first activation after the show end the program.
    ExecuteCentral(QStringLiteral("update DADOSGER set CGC = '', CNPJ = ''"));
    program_->form1->show();
    WaitUntil([&] { return halt_->Status().has_value(); });
    EXPECT_EQ(halt_->Status(), kFatalStartStatus);
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Favor cadastrar o CNPJ da Empresa antes de executar esta rotina"});
}

// With the databases connected and the window up, a halt ends the process at once with its
// status; nothing the libraries do at exit can change it.
TEST_F(StartupTest, AHaltEndsTheProcessWithItsStatus) {
    // The threadsafe style runs the child from a fresh start of the test binary, so the program
    // and databases are set up again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start();
    ShowAndActivate();
    // Resetting the trap first lets Halt end the child process instead of being caught.
    EXPECT_EXIT(
        {
            halt_.reset();
            Halt(kFatalStartStatus);
        },
        ::testing::ExitedWithCode(kFatalStartStatus), "");
}

}  // namespace
}  // namespace velkoran::testing
