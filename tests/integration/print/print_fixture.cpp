/*
 * Sets up the world the print tests run in. The constructor picks a 40-column roll requisition,
 * the company identity and a '.' decimal separator. It also copies the print program into the
 * program folder and puts a bin folder at the front of PATH, whose lpstat exits 1 so no default
 * printer is found. SetUp writes order 01.5 with two items, its client and the printout's
 * identification. InstallBlockingPrinter replaces both printer commands so a job can be held open.
 * The destructor creates the release file, then restores PATH and the process-wide values the
 * constructor changed.
 */
#include "tests/integration/print/print_fixture.h"

#include "data/session/login_values.h"
#include "data/session/site_values.h"
#include "framework/sql_connection.h"
#include "platform/format_settings.h"
#include "ui/order_controls.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace velkoran::testing {

namespace {

using namespace schema;

// Adds a shell shebang and the owner's execute bit so a PATH lookup can run the file. On a failed
// open the ASSERT_TRUE returns early and the command is never written.
void writeScript(const QString& path, const QByteArray& body) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

}  // namespace

PrintTest::PrintTest() {
    ChangeSettings([](SiteSettings& s) {
        s.RequisitionModel = "Bobina";
        // The roll is 40 columns wide with no left margin, one feed after printing and zero extra
        // copies.
        s.RequisitionWidth = NumberSetting("40");
        s.RequisitionLeftMargin = NumberSetting("0");
        s.FeedAfterRequisition = NumberSetting("1");
        s.RequisitionCopies = NumberSetting("0");
        s.IncludeOrderKindOnRequisition = YesNo::Sim;
        s.PrintOrdinanceHeader = false;
    });
    CompanyName = "FARMACIA MODELO LTDA";
    CompanyCNPJ = "12.345.678/0001-90";
    CurrentUserName = "Maria da Silva";
    // The format settings are process-wide, so amounts print with '.' decimals whatever the
    // machine's locale is.
    processFormatSettings().decimalSeparator = '.';
    processFormatSettings().thousandSeparator = ',';

    QFile::copy(TARVELO_EXE, ProgramPath("TARVELO.EXE"));
    bin_ = ProgramPath("bin");
    QDir().mkpath(bin_);
    writeScript(bin_ + "/lpstat", "exit 1\n");
    savedPath_ = qgetenv("PATH");
    // The bin folder is searched first, so the program finds these lpstat and lp before the
    // system's own.
    qputenv("PATH", QFile::encodeName(bin_) + ":" + savedPath_);
    // The order screen's controls the print panels hand back, recorded with its other calls.
    TheOrderControls().EnableOrderFields = [this] {
        rulesScreen_.calls << QStringLiteral("EnableOrderFields");
    };
}

PrintTest::~PrintTest() {
    // A stand-in still waiting for its printer is let go.
    QFile release(ProgramPath("release"));
    release.open(QIODevice::WriteOnly);
    qputenv("PATH", savedPath_);
    processFormatSettings() = FormatSettings();
    CompanyName.clear();
    CompanyCNPJ.clear();
    // Each global set in the constructor is reset here, so the next test starts from defaults.
    TheOrderControls() = {};
}

void PrintTest::SetUp() {
    // Every row is keyed to station 01, order 5. The two items are inserted in reverse of their
    // ORDEM.
    CreateModules({
        {"PEDIDOS",
         kInterface,
         {{"ESTACAO", "01"},
          {"NPEDIDO", 5},
          {"TIPOPEDIDO", "Pedido"},
          {"VETF", "1 "},
          {"NOME", "POSTO VILA NOVA"},
          {"FONE", "5555-0101"},
          {"PACIENTE", "JOSE DA SILVA"},
          {"RECEBIDOPOR", "MARIA"},
          {"VENDEDOR", "Maria da Silva"},
          {"DATAPEDIDO", QDate(2026, 6, 10)},
          {"HORAPEDIDO", QTime(9, 30)},
          {"PRECOTOTAL", 30.5},
          {"PRECOFINAL", 30.5}}},
        {"ITENS",
         kInterface,
         {{"ESTACAO", "01"},
          {"NPEDIDO", 5},
          {"CODPROD", "B2"},
          {"NUMLOTEMEDICAM", "L2"},
          {"DESCRICAO", "SEGUNDO"},
          {"UNIDADE", "CX"},
          {"QDE", 1},
          {"VALTOT", 10.5},
          {"ORDEM", 2},
          {"DATAPROXPED", QDate(2027, 3, 1)}}},
        {"ITENS",
         kInterface,
         {{"ESTACAO", "01"},
          {"NPEDIDO", 5},
          {"CODPROD", "A1"},
          {"NUMLOTEMEDICAM", "L1"},
          {"DESCRICAO", "PRIMEIRO"},
          {"UNIDADE", "FR"},
          {"QDE", 2},
          {"VALTOT", 20},
          {"ORDEM", 1},
          {"DATAPROXPED", QDate(2027, 1, 31)}}},
        {"CLIENTES",
         kCentral,
         {{"ESTACAO", "01"},
          {"CODIGO", 1},
          {"TIPO", 5},
          {"NOME", "POSTO VILA NOVA"},
          {"FONE", "5555-0101"},
          {"CPF", "12345678000190"}}},
        {"IDENTIF", kCentral, {{"CABECALHO", "FARMACIA MODELO"}, {"RODAPE", "Volte sempre"}}},
    });
    OpenWorkAreaOrders();
}

void PrintTest::InstallBlockingPrinter() {
    // lpstat now prints a default destination, so the program goes on to call lp.
    writeScript(bin_ + "/lpstat", "echo 'system default destination: balcao'\n");
    // lp writes its arguments one per line to lp.tmp and then renames the file, so lp.args only
    // ever appears complete. It then polls for release every 0.01 s up to 2000 times, about 20
    // seconds.
    writeScript(bin_ + "/lp", "for a in \"$@\"; do echo \"$a\"; done > '" +
                                  QFile::encodeName(ProgramPath("lp.tmp")) + "'\nmv '" +
                                  QFile::encodeName(ProgramPath("lp.tmp")) + "' '" +
                                  QFile::encodeName(ProgramPath("lp.args")) + "'\n" +
                                  "i=0; while [ ! -e '" +
                                  QFile::encodeName(ProgramPath("release")) +
                                  "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n");
}

QStringList PrintTest::WaitForJobs(int count) const {
    QStringList jobs;
    // Polls up to 1000 times, every 10 ms. If fewer than count lines arrive, it returns what it
    // last read, possibly nothing, so the caller's checks fail instead of hanging.
    for (int i = 0; i < 1000; ++i) {
        jobs = QString::fromUtf8(ReadProgramFile("Impressos/TARVELO.log"))
                   .split('\n', Qt::SkipEmptyParts);
        if (jobs.size() >= count) {
            break;
        }
        QThread::msleep(10);
    }
    return jobs;
}

bool PrintTest::WaitForFile(const QString& name) const {
    for (int i = 0; i < 1000; ++i) {
        if (QFile::exists(ProgramPath(name))) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

QByteArray PrintTest::ReadProgramFile(const QString& name) const {
    QFile file(ProgramPath(name));
    // A missing or unreadable file yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString PrintTest::StoredFlags() {
    // Reads through a connection of its own, so the result comes from the database and not from
    // the open dataset's fields.
    TSQLConnection connection;
    connection.Params =
        TSQLConnection::InterbaseParams(":C:\\velkoran\\interfac\\velkoran.bd", "win1252");
    TSQLQuery query(&connection);
    query.SetSQL("select VETF from PEDIDOS where ESTACAO = '01' and NPEDIDO = 5");
    query.Open();
    const QString flags = query.Fields(0).AsString();
    query.Close();
    connection.Close();
    return flags;
}

}  // namespace velkoran::testing
