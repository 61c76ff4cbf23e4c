#include "app/scrambler/password_scrambler.h"
#include "data/seed/demo_seed.h"
#include "framework/sql_connection.h"
#include "platform/text_file.h"
#include "tests/support/firebird_test_server.h"
#include "tests/support/qt_printers.h"
#include "tools/dbtool/database_setup.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace velkoran::testing {
namespace {

const QString kInUseQuestion = QStringLiteral(
    "A área de trabalho deste usuário já encontra-se em uso no momento. Clique em \"Yes\" para "
    "fechar o programa ou em \"No\" para entrar assim mesmo.");

// One copy of the program in a program folder of its own whose settings name the server.
class Station {
  public:
    Station(const QString& serverSetting, const QStringList& login) {
        EXPECT_TRUE(folder_.isValid());
        const QString server = QStringLiteral("%1 %2").arg(
            QLatin1String("IP DO SERVIDOR CENTRAL.........................:"), serverSetting);
        const QString backup = QStringLiteral("%1 %2").arg(
            QLatin1String("IP DO BACKUP DO BD LOCAL (BKPPED)..............:"), serverSetting);
        // No limit on open orders gets in the way of a test that takes many.
        EXPECT_TRUE(writeLines(folder_.filePath("qdemaxped.txt"), {"1000"}));
        EXPECT_TRUE(
            writeLines(folder_.filePath("VELKORAN.INI"),
                       {server, backup, "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........: 3",
                        "QDE DIAS PARA ENTREGA APOS SEG A QUI...........: 1",
                        "LAGURA DA REQUISICAO (QDE TRACOS)..............: 40",
                        "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....: 30",
                        "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15"}));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(LOGIN_STATION), QStringList{folder_.path()} + login);
    }

    ~Station() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // The lines the station reports from now to the first that starts with the key.
    QStringList ReportUpTo(const QString& key) {
        QStringList lines;
        while (lines.isEmpty() || !lines.last().startsWith(key)) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(60000)) {
                ADD_FAILURE() << "no report; so far: " << lines.join('/').toStdString();
                return lines;
            }
            while (process_.canReadLine()) {
                lines << QString::fromLocal8Bit(process_.readLine()).trimmed();
            }
        }
        return lines;
    }

    // Logs the user in; the station then reports up to "OPEN".
    void LogIn() { process_.write("login\n"); }

    // Starts taking orders, each with one item described by the tag; Orders() gives their
    // numbers once all are taken.
    void TakeOrders(int count, const QString& tag) {
        process_.write(QStringLiteral("orders %1 %2\n").arg(count).arg(tag).toLocal8Bit());
    }
    std::vector<int> Orders() {
        std::vector<int> numbers;
        for (const QString& line : ReportUpTo("DONE")) {
            if (line.startsWith("ORDER "))
                numbers.push_back(line.mid(6).toInt());
        }
        return numbers;
    }

    void Close() {
        process_.write("close\n");
        process_.closeWriteChannel();
        ASSERT_TRUE(process_.waitForFinished(60000));
        EXPECT_TRUE(QString::fromLocal8Bit(process_.readAll()).contains("CLOSED"));
        EXPECT_EQ(process_.exitCode(), 0);
    }

    void WaitForEnd() {
        ASSERT_TRUE(process_.waitForFinished(60000));
        EXPECT_EQ(process_.exitCode(), 0);
    }

  private:
    QTemporaryDir folder_;
    QProcess process_;
};

// The databases of the demo on a private server on localhost, and a connection to its central
// database for the test's own look.
class TwoStationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.Start();
        const auto rows = schema::DemoRows(QDate::currentDate(),
                                           [](const QString& text) { return CodificaSenha(text); });
        const dbtool::Place place{server_.ServerSetting(), QString()};
        for (schema::Database database : schema::kAllDatabases) {
            dbtool::DropDatabase(place, database);
            dbtool::SetUpDatabase(place, database, rows);
        }
        central_.Params = TSQLConnection::InterbaseParams(
            server_.ServerSetting() + ":C:\\velkoran\\dados\\velkoran.bd", "win1252");
    }

    // A count over the interface database, where the work areas are.
    int InterfaceCount(const QString& sql) {
        TSQLConnection interface { "interface" };
        interface.Params = TSQLConnection::InterbaseParams(
            server_.ServerSetting() + ":C:\\velkoran\\interfac\\velkoran.bd", "win1252");
        QSqlQuery query(interface.Database());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        return query.next() ? query.value(0).toInt() : -1;
    }

    QString InUse(const QString& station) {
        QSqlQuery query(central_.Database());
        query.prepare("select EMUSO from ESTACOES where ESTACAO = ?");
        query.addBindValue(station);
        EXPECT_TRUE(query.exec());
        return query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

    FirebirdTestServer server_;
    TSQLConnection central_{"central"};
};

TEST_F(TwoStationsTest, TwoStationsWorkAtOnceAndAThirdCopyIsAskedAboutAStationInUse) {
    // JOAO's station is free for this test.
    central_.Execute("update ESTACOES set EMUSO = '' where ESTACAO = '02'");

    // Both are up before either logs in; then both log in at once.
    Station maria(server_.ServerSetting(), {"maria", "1234"});
    EXPECT_EQ(maria.ReportUpTo("READY"), QStringList{"READY"});
    Station joao(server_.ServerSetting(), {"joao", "4321"});
    EXPECT_EQ(joao.ReportUpTo("READY"), QStringList{"READY"});
    maria.LogIn();
    joao.LogIn();
    EXPECT_EQ(maria.ReportUpTo("OPEN"), (QStringList{"STATION 01", "OPEN 1"}));
    EXPECT_EQ(joao.ReportUpTo("OPEN"), (QStringList{"STATION 02", "OPEN 1"}));
    EXPECT_EQ(InUse("01"), "S");
    EXPECT_EQ(InUse("02"), "S");

    // A second copy for MARIA is asked; leaving takes no station and releases none.
    {
        Station again(server_.ServerSetting(), {"maria", "1234", "yes"});
        EXPECT_EQ(again.ReportUpTo("READY"), QStringList{"READY"});
        again.LogIn();
        EXPECT_EQ(again.ReportUpTo("OPEN"),
                  (QStringList{"PROMPT " + kInUseQuestion, "STATION", "OPEN 0"}));
        again.WaitForEnd();
    }
    EXPECT_EQ(InUse("01"), "S");

    maria.Close();
    EXPECT_EQ(InUse("01"), "");
    EXPECT_EQ(InUse("02"), "S");
    joao.Close();
    EXPECT_EQ(InUse("02"), "");
}

// Two copies of the program at one station, the second let in after its two questions, take
// orders at the same moment: no number is taken twice, every order holds only its own item,
// and the station stays marked in use until the second copy closes.
TEST_F(TwoStationsTest, TwoCopiesOfOneStationNeverShareAnOrderAndTheLastToCloseFreesIt) {
    Station first(server_.ServerSetting(), {"maria", "1234"});
    EXPECT_EQ(first.ReportUpTo("READY"), QStringList{"READY"});
    Station second(server_.ServerSetting(), {"maria", "1234", "no", "yes"});
    EXPECT_EQ(second.ReportUpTo("READY"), QStringList{"READY"});
    first.LogIn();
    EXPECT_EQ(first.ReportUpTo("OPEN"), (QStringList{"STATION 01", "OPEN 1"}));
    second.LogIn();
    const QStringList entered = second.ReportUpTo("OPEN");
    ASSERT_EQ(entered.mid(entered.size() - 2), (QStringList{"STATION 01", "OPEN 1"}));

    constexpr int kEach = 12;
    first.TakeOrders(kEach, "PRIMEIRA");
    second.TakeOrders(kEach, "SEGUNDA");
    const std::vector<int> mine = first.Orders();
    const std::vector<int> others = second.Orders();
    ASSERT_EQ(mine.size(), std::size_t(kEach));
    ASSERT_EQ(others.size(), std::size_t(kEach));
    std::vector<int> numbers = mine;
    numbers.insert(numbers.end(), others.begin(), others.end());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
        << "a number was taken twice";
    EXPECT_EQ(InterfaceCount("select count(*) from PEDIDOS where ESTACAO = '01'"), 2 * kEach);
    EXPECT_EQ(InterfaceCount("select count(*) from ITENS where ESTACAO = '01'"), 2 * kEach);
    // Each order holds one item, the one of the copy that took its number.
    EXPECT_EQ(InterfaceCount("select count(*) from PEDIDOS P where ESTACAO = '01' and (select "
                             "count(*) from ITENS I where I.ESTACAO = P.ESTACAO and I.NPEDIDO = "
                             "P.NPEDIDO) <> 1"),
              0);
    QStringList firstNumbers;
    for (int number : mine)
        firstNumbers << QString::number(number);
    EXPECT_EQ(InterfaceCount("select count(*) from ITENS where DESCRICAO = 'PRIMEIRA' and "
                             "NPEDIDO in (" +
                             firstNumbers.join(',') + ")"),
              kEach);

    first.Close();
    EXPECT_EQ(InUse("01"), "S") << "the second copy still works at the station";
    second.Close();
    EXPECT_EQ(InUse("01"), "");
}

}  // namespace
}  // namespace velkoran::testing
