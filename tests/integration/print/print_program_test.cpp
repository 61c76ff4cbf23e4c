#include "ui/print/print_program.h"
#include "data/modules/tdm2.h"
#include "platform/program_folder.h"
#include "platform/win_exec.h"
#include "tests/integration/print/print_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/print/order_print_source.h"

#include <QFile>

using namespace velkoran;
using velkoran::testing::PrintTest;

namespace {

const char* const kShareFile = R"(\\servidor\velkoran\Interfac01\PedItens.txt)";

// The stand-in takes the print file through the share and, without a printer, keeps a copy
// of it; its log shows the arguments of the command line as it received them.
TEST_F(PrintTest, StandInReceivesTheCommandLineAndKeepsTheFileWithoutAPrinter) {
    BuildOrderPrintout();
    const QByteArray printout = ReadProgramFile("Interfac01/PedItens.txt");
    ASSERT_FALSE(printout.isEmpty());
    ASSERT_TRUE(
        WinExec(PrintCommandLine(ProgramFolder(), "servidor", "velkoran", "01", "Maria da Silva"),
                SW_SHOWMINIMIZED));
    const QStringList jobs = WaitForJobs();
    ASSERT_EQ(jobs.size(), 1);
    const QStringList fields = jobs[0].split('\t');
    ASSERT_EQ(fields.size(), 7) << jobs[0].toStdString();
    EXPECT_EQ(fields.mid(1, 5), QStringList({"OM", kShareFile, "Maria", "da", "Silva"}));
    ASSERT_TRUE(fields[6].startsWith("-> PedItens-")) << jobs[0].toStdString();
    EXPECT_EQ(ReadProgramFile("Impressos/" + fields[6].mid(3)), printout);
}

// "Imprimir" hands the file over and comes back while the print program is still at work
// (here waiting on the printer queue); the order is marked printed.
TEST_F(PrintTest, SendingReturnsBeforeThePrintProgramEndsAndBlanksTheFirstFlag) {
    InstallBlockingPrinter();
    BuildOrderPrintout();
    ASSERT_TRUE(SendOrderToPrinter());
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("VETF").AsString(), "  ");
    EXPECT_EQ(StoredFlags(), "  ");
    EXPECT_TRUE(rulesScreen_.calls.contains("EnableOrderFields"));

    ASSERT_TRUE(WaitForFile("lp.args"));
    const QStringList lpArguments =
        QString::fromUtf8(ReadProgramFile("lp.args")).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lpArguments.value(2), "Pedido Maria da Silva");
    EXPECT_EQ(QFile(lpArguments.value(3)).fileName(), ProgramPath("Interfac01/PedItens.txt"));
    EXPECT_FALSE(QFile::exists(ProgramPath("Impressos/TARVELO.log")))
        << "the print program ended before it was let go";

    QFile release(ProgramPath("release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    const QStringList jobs = WaitForJobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].endsWith("\t-> lp")) << jobs[0].toStdString();
}

// A print program that is not there is reported, and the order stays due for printing.
TEST_F(PrintTest, APrintProgramThatCannotStartIsReportedAndTheFlagsStay) {
    QFile::remove(ProgramPath("TARVELO.EXE"));
    BuildOrderPrintout();
    EXPECT_FALSE(SendOrderToPrinter());
    ASSERT_EQ(prompts_.texts().size(), 1);
    EXPECT_TRUE(prompts_.texts()[0].startsWith("Não foi possível iniciar o programa de impressão"));
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("VETF").AsString(), "1 ");
    EXPECT_EQ(StoredFlags(), "1 ");
}

// The receipt reads the order, its items in ORDEM order, the unit's CNPJ and the
// identification texts from the databases.
TEST_F(PrintTest, ReceiptReadsTheOrderFromTheModules) {
    BuildOrderPrintout();
    const QString file = QString::fromLatin1(ReadProgramFile("Interfac01/PedItens.txt"));
    EXPECT_TRUE(file.startsWith("FARMACIA MODELO   N. 01.5\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("CNPJ..: 12345678000190\r\n"));
    EXPECT_LT(file.indexOf("A1........... PRIMEIRO"), file.indexOf("B2........... SEGUNDO"));
    EXPECT_TRUE(file.contains("Volte sempre\r\n"));
    EXPECT_TRUE(file.endsWith("  \r\n  \r\n \r\n"));
}

}  // namespace
