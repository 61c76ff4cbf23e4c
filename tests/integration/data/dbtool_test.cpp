/*
 * Runs the database tool as a separate process on a temporary folder or a test server. It then
 * opens the databases the tool wrote through embedded Qt SQL connections and checks them against
 * the schema catalog and the demo seed. RunTool starts the tool and waits for it. Connection opens
 * one named connection per database file and reads rows from it. ServerType turns the server's
 * system-table description of a column into the DDL's spelling so it can be compared with SqlType.
 * The DatabaseTool fixture gives each test its own temporary folder, so the tool must run before
 * any Connection opens a file in it.
 */
#include "app/scrambler/password_scrambler.h"
#include "data/rules/check_digits.h"
#include "data/schema/ddl.h"
#include "data/seed/demo_seed.h"
#include "tests/support/firebird_test_server.h"
#include "tools/dbtool/database_setup.h"

#include <QDate>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velkoran;
using namespace velkoran::schema;

namespace {

// The tool's path is fixed at build time from the binary folder, so the tool has to be built
// before these tests run.
const QString kTool = QStringLiteral(VELKORAN_BINARY_DIR "/tools/dbtool/velkoran-dbtool");

// Channels are merged, so the tool's error messages land in the same text as its normal output.
// Output is read only after the process ends. A crash or kill returns -1, so it never passes as
// exit code 0.
int RunTool(const QStringList& arguments, QString* output = nullptr) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(kTool, arguments);
    // A timeout of -1 waits without limit, so a tool that hangs also hangs the test.
    tool.waitForFinished(-1);
    if (output)
        *output = QString::fromLocal8Bit(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// One embedded connection per database file, closed with the test.
class Connection {
  public:
    // The file path is the Qt connection name, so each file gets its own entry in Qt's connection
    // registry. A failed open is reported but does not stop the test. The WIN1252 character set
    // lets accented text read back as written.
    explicit Connection(const QString& file) : name_(file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
        db.setDatabaseName(file);
        db.setUserName(dbtool::kUser);
        db.setPassword(dbtool::kPassword);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=WIN1252"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    // Closing comes before removing. rows keeps its QSqlQuery local, so no query still uses the
    // connection when it is removed.
    ~Connection() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Each row holds every column of the record as a QVariant, in select order. A failed statement
    // is reported, and since next() then gives nothing it yields no rows.
    std::vector<QVariantList> rows(const QString& sql) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        std::vector<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            result.push_back(row);
        }
        return result;
    }
    // Gives the first column of the first row. When the statement gives no rows it gives a null
    // QVariant, whose toInt is 0.
    QVariant value(const QString& sql) const {
        const auto found = rows(sql);
        return found.empty() ? QVariant() : found.front().front();
    }

  private:
    QString name_;
};

// The server's own description of a column, spelt as the DDL spells types.
QString ServerType(const QVariantList& field) {
    // The fields are the columns of the catalog query in the first test: name, type code,
    // character length, precision, scale and sub-type.
    const int type = field[1].toInt();
    const int length = field[2].toInt();
    const int precision = field[3].toInt();
    // The server keeps a scale as zero or negative. Flipping the sign turns a stored -2 into
    // NUMERIC(p,2).
    const int scale = -field[4].toInt();
    const int subType = field[5].toInt();
    switch (type) {
        case 37:
            return QStringLiteral("VARCHAR(%1)").arg(length);
        case 7:
        case 8:
        case 16:
            // Integer types of sub-type 1 or 2 are both spelt NUMERIC with precision and scale.
            // Any other sub-type gives the plain integer name.
            if (subType == 1 || subType == 2)
                return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(scale);
            return type == 7 ? "SMALLINT" : type == 8 ? "INTEGER" : "BIGINT";
        case 27:
            return QStringLiteral("DOUBLE PRECISION");
        case 12:
            return QStringLiteral("DATE");
        case 13:
            return QStringLiteral("TIME");
        case 35:
            return QStringLiteral("TIMESTAMP");
        case 261:
            // A blob of sub-type 1 is text; every other sub-type is spelt as binary.
            return subType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB SUB_TYPE BINARY";
    }
    // An unmapped type code still yields a text, so a mismatch message shows the code itself.
    return QStringLiteral("type %1").arg(type);
}

class DatabaseTool : public ::testing::Test {
  protected:
    QTemporaryDir folder_;
    // Gives the file the tool writes for one database inside this test's own folder. It uses the
    // tool's own DatabaseTarget, so test and tool agree on the name.
    QString file(Database database) const {
        return dbtool::DatabaseTarget({QString(), folder_.path()}, database);
    }
};

}  // namespace

TEST_F(DatabaseTool, CreatesEveryTableOfEachDatabaseAsTheCatalogDescribesIt) {
    // Run with only a folder, the tool creates every database without demo data.
    ASSERT_EQ(RunTool({folder_.path()}), 0);
    for (Database database : kAllDatabases) {
        SCOPED_TRACE(DatabaseName(database).toStdString());
        Connection connection(file(database));
        int tables = 0;
        for (const Table& table : Tables()) {
            if (!table.isIn(database))
                continue;
            ++tables;
            // Columns come back in position order, trimmed of the blank padding the system tables
            // keep, so index i matches the i-th catalog column.
            const auto fields = connection.rows(
                QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, "
                               "f.rdb$character_length, f.rdb$field_precision, "
                               "f.rdb$field_scale, f.rdb$field_sub_type "
                               "from rdb$relation_fields rf join rdb$fields f "
                               "on f.rdb$field_name = rf.rdb$field_source "
                               "where rf.rdb$relation_name = '%1' order by rf.rdb$field_position")
                    .arg(table.name));
            const std::vector<Column> columns = ColumnsIn(table, database);
            // Stops this table at once when the counts differ, since indexing fields by the
            // catalog's columns would otherwise run past the end.
            ASSERT_EQ(fields.size(), columns.size()) << table.name;
            for (size_t i = 0; i < columns.size(); ++i) {
                EXPECT_EQ(fields[i][0].toString(), QLatin1String(columns[i].name)) << table.name;
                EXPECT_EQ(ServerType(fields[i]), SqlType(columns[i]))
                    << table.name << "." << columns[i].name;
            }
        }
        // Only user tables are counted: system tables carry the flag and views carry view BLR. A
        // table made beyond the catalog therefore shows up as a count mismatch.
        EXPECT_EQ(connection
                      .value("select count(*) from rdb$relations where rdb$system_flag = 0 "
                             "and rdb$view_blr is null")
                      .toInt(),
                  tables);
    }
    // The local database also gets SIGN, selectable as a procedure. Called with 0, it must give 0
    // in its first column.
    EXPECT_EQ(Connection(file(kLocal)).value("select * from SIGN(0)").toInt(), 0);
}

TEST_F(DatabaseTool, LoadsTheDemoDataDatedFromToday) {
    // With --demo the tool also loads the seed, and the checks below compare its dates with the
    // current date.
    ASSERT_EQ(RunTool({"--demo", folder_.path()}), 0);
    const QDate today = QDate::currentDate();
    Connection central(file(kCentral));

    const auto company = central.rows("select FIRMA, CGC, CNPJ from DADOSGER");
    ASSERT_EQ(company.size(), 1u);
    EXPECT_FALSE(company[0][0].toString().isEmpty());
    EXPECT_TRUE(company[0][1].isNull());
    // The CNPJ must be 14 characters long and pass its check digits, while CGC stays null.
    EXPECT_EQ(company[0][2].toString().size(), 14);
    EXPECT_TRUE(ValidateCNPJ(company[0][2].toString()));

    // Each demo user logs in with the name and password the README gives; the one without the
    // right to this module is refused by his access text.
    for (const DemoUser& user : DemoUsers()) {
        SCOPED_TRACE(user.name);
        // User names are stored encoded by the same function as passwords, so the lookup encodes
        // the name before matching it.
        const auto found =
            central.rows(QStringLiteral("select SENHA, ACESSO from USUARIOS where USUARIO = '%1'")
                             .arg(CodificaSenha(QString(user.name))));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0][0].toString(), CodificaSenha(QString(user.password)));
        const QString access = found[0][1].toString();
        // Access counts as granted when the third character of the access text, less four, equals
        // the first character of the user's name. A text shorter than three characters grants
        // nothing.
        const bool granted = access.size() >= 3 && access.at(2).unicode() - 4 == user.name[0];
        EXPECT_EQ(granted, user.mayUseTheModule);
    }
    // Exactly one station is marked in use.
    EXPECT_EQ(central.value("select count(*) from ESTACOES where EMUSO = 'S'").toInt(), 1);

    // Amoxicilina's earliest valid batch cannot serve five boxes; Paracetamol's earliest batch
    // is out of date but still counted as stock.
    const auto amoxicilina = central.rows(
        "select SALDOCORRENTE, VALIDADE from ESTLOTE where CODIGO = "
        "'7891000000028' and SITUACAO = 'Estoque' order by VALIDADE");
    ASSERT_EQ(amoxicilina.size(), 2u);
    EXPECT_LT(amoxicilina[0][0].toDouble(), 5);
    EXPECT_GT(amoxicilina[0][1].toDate(), today);
    // Only one batch in stock has expired. The comparison uses <=, so a batch dated today counts
    // as expired.
    EXPECT_EQ(central
                  .value("select count(*) from ESTLOTE where SITUACAO = 'Estoque' "
                         "and VALIDADE <= CURRENT_DATE")
                  .toInt(),
              1);

    EXPECT_EQ(central.value("select count(*) from CLIENTES where TIPO = 5 and CPF is null").toInt(),
              1);
    EXPECT_EQ(central.value("select count(*) from MEDICOS where UFCONSELHO is null").toInt(), 1);
    // value reads the first order row only; its VETF text must have 1 as its second character.
    EXPECT_EQ(central.value("select substring(VETF from 2 for 1) from PEDIDOS").toString(), "1");
    // The formula named FAO, matched in any case, has four components. Both joins are inner, so
    // each component must also exist in COMPONEN.
    EXPECT_EQ(central
                  .value("select count(*) from COMPFORM C join FORMULAS F on F.CODIGOFORM = "
                         "C.CODIGOFORM join COMPONEN P on P.COMPONENTE = C.COMPONENTE "
                         "where upper(F.FORMULA) = 'FAO'")
                  .toInt(),
              4);
    // The accented footer checks that WIN1252 text comes back unchanged through the connection's
    // character set.
    EXPECT_EQ(central.value("select RODAPE from IDENTIF").toString(),
              QString::fromUtf8("Obrigado pela preferência."));

    Connection work(file(kInterface));
    // The default order date in the interface database is today.
    EXPECT_EQ(work.value("select DATAPEDIDO from PADRAO").toDate(), today);
    EXPECT_EQ(work.value("select count(*) from CORES").toInt(), 1);
    EXPECT_EQ(work.value("select count(*) from CONFIG").toInt(), 1);
    // The interface and local databases each hold exactly one CONFIG row.
    EXPECT_EQ(Connection(file(kLocal)).value("select count(*) from CONFIG").toInt(), 1);
}

// Databases that exist are kept unless the tool is told to replace them, embedded and on a
// server alike; the server's databases are reached through their aliases.
TEST_F(DatabaseTool, KeepsExistingDatabasesUnlessToldToReplaceThem) {
    velkoran::testing::FirebirdTestServer server;
    server.Start();
    struct Case {
        QStringList place;
        QString central;
    };
    const Case cases[] = {
        {{folder_.path()}, file(kCentral)},
        {{"--server", server.ServerSetting()}, server.ServerSetting() + ":dados"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.central.toStdString());
        // Only the folder case creates databases here first. The server case needs the test server
        // to hold its databases already, or the refusal below would not happen.
        if (c.place.size() == 1) {
            ASSERT_EQ(RunTool(QStringList{"--demo"} + c.place), 0);
        }
        QString output;
        // Without --replace the tool must exit non-zero and say the database exists already.
        EXPECT_NE(RunTool(c.place, &output), 0);
        EXPECT_TRUE(output.contains("exists already")) << output.toStdString();
        ASSERT_EQ(RunTool(QStringList{"--replace", "--demo"} + c.place), 0);
        // Replacing with --demo gives the three demo users. Replacing without it leaves USUARIOS
        // empty, which shows the old rows went.
        EXPECT_EQ(Connection(c.central).value("select count(*) from USUARIOS").toInt(), 3);
        ASSERT_EQ(RunTool(QStringList{"--replace"} + c.place), 0);
        EXPECT_EQ(Connection(c.central).value("select count(*) from USUARIOS").toInt(), 0);
    }
}
