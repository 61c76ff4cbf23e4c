#include "tests/integration/startup/startup_fixture.h"

#include "app/scrambler/password_scrambler.h"
#include "app/velkoran_application.h"
#include "data/schema/catalog.h"
#include "data/seed/demo_seed.h"
#include "data/seed/insert_statement.h"
#include "data/session/login_values.h"
#include "framework/sql_connection.h"
#include "platform/format_settings.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"
#include "tests/support/embedded_data_folder.h"
#include "tools/dbtool/database_setup.h"
#include "ui/form1/tform1.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace velkoran::testing {

namespace {

std::unique_ptr<EmbeddedDataFolder> dataFolder;
QString testFolder;

// A test whose program halts ends by a quick exit, as the program does: no destructor removes
// the folders then.
void RemoveFoldersAtQuickExit() {
    QDir(testFolder).removeRecursively();
    if (dataFolder) {
        QDir(dataFolder->Path()).removeRecursively();
    }
}

// The tables a run of the program changes: the stations, users and sellers it logs in with,
// and the orders of the work areas with their numbers, items, deliveries and defaults.
const char* const kRestoredTables[] = {"ESTACOES", "USUARIOS",   "TABVEND",  "PEDIDOS",
                                       "ITENS",    "NUMPEDIDOS", "ENTREGAR", "PADRAO",
                                       "MOVEST",   "ESTLOTE",    "CONFIG"};

QString DataBaseText(schema::Database database) {
    const QString name = schema::DatabaseName(database);
    return database == schema::kLocal ? QStringLiteral("c:\\velkoran\\dados\\velkoran.bd")
                                      : ":C:\\velkoran\\" + name + "\\velkoran.bd";
}

// Puts the demo rows of the tables back in every database that holds them, so that each test
// finds the databases as the demo made them, whatever the tests before it did.
void RestoreDemoTables() {
    const auto rows = schema::DemoRows(QDate(2026, 12, 11),
                                       [](const QString& text) { return CodificaSenha(text); });
    for (schema::Database database : schema::kAllDatabases) {
        TSQLConnection connection;
        connection.Params = TSQLConnection::InterbaseParams(DataBaseText(database), "win1252");
        for (const char* table : kRestoredTables) {
            if (!schema::FindTable(table)->isIn(database))
                continue;
            connection.Execute(QStringLiteral("delete from ") + QLatin1String(table));
            for (const schema::SeedRow& row : rows) {
                if ((row.databases & database) && QLatin1String(row.table) == QLatin1String(table))
                    connection.Execute(schema::InsertStatement(row, database));
            }
        }
        connection.Close();
    }
}

QString settingLine(const char* label, const char* value) {
    return QString::fromUtf8(label) + QLatin1Char(' ') + QString::fromUtf8(value);
}

}  // namespace

VelkoranApplication& StartupTest::Application() {
    static int argc = 1;
    static char name[] = "test_startup_window";
    static char* argv[] = {name, nullptr};
    // Left alive to the end of the process, as the program's own application object is.
    static auto* application = new VelkoranApplication(argc, argv);
    return *application;
}

void StartupTest::SetUpTestSuite() {
    Application();
    dataFolder = std::make_unique<EmbeddedDataFolder>();
    std::at_quick_exit(RemoveFoldersAtQuickExit);
    const auto rows =
        schema::DemoRows(Friday().date(), [](const QString& text) { return CodificaSenha(text); });
    for (schema::Database database : schema::kAllDatabases) {
        dbtool::SetUpDatabase({QString(), dataFolder->Path()}, database, rows);
    }
}

void StartupTest::TearDownTestSuite() {
    dataFolder.reset();
}

void StartupTest::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    testFolder = folder_.path();
    setProgramFolder(folder_.path() + QLatin1Char('/'));
    processFormatSettings() = FormatSettings();
    CurrentStation.clear();
    CurrentUserName.clear();
    WriteSettings();
}

void StartupTest::TearDown() {
    program_.reset();
    // The databases serve every test: what a test changes goes back to the demo's.
    ExecuteCentral(QStringLiteral(
        "update DADOSGER set FIRMA = 'FARMACIA MODELO LTDA', CGC = '', CNPJ = '11222333000181'"));
    ExecuteCentral(QStringLiteral("delete from ACRESHOM"));
    RestoreDemoTables();
    setProgramFolder({});
}

void StartupTest::WriteSettings(const std::vector<std::pair<const char*, const char*>>& extra) {
    QStringList lines = {
        settingLine("QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........:", "3"),
        settingLine("QDE DIAS PARA ENTREGA APOS SEG A QUI...........:", "1"),
        settingLine("LAGURA DA REQUISICAO (QDE TRACOS)..............:", "40"),
        settingLine("QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....:", "30"),
        settingLine("PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE:", "15"),
    };
    for (const auto& [label, value] : extra) {
        lines << settingLine(label, value);
    }
    ASSERT_TRUE(writeLines(ProgramPath(QStringLiteral("VELKORAN.INI")), lines));
}

void StartupTest::Start() {
    program_ = StartProgram(Application());
    ASSERT_NE(program_, nullptr);
    ASSERT_NE(program_->form1, nullptr);
}

bool StartupTest::WaitUntil(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return condition();
}

void StartupTest::ShowAndActivate() {
    TForm1& form = *program_->form1;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(WaitUntil([&form] { return form.isActiveWindow(); }));
    QCoreApplication::processEvents();
}

void StartupTest::ExecuteCentral(const QString& sql) {
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(
        QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd"), QStringLiteral("win1252"));
    connection.Execute(sql);
    connection.Close();
}

QString StartupTest::ProgramPath(const QString& name) const {
    return folder_.filePath(name);
}

QByteArray StartupTest::FileBytes(const QString& name) const {
    QFile file(ProgramPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velkoran::testing
