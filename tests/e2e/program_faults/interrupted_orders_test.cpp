// The program killed at defined points of an order, as a power cut or a killed process ends
// it, then started afresh on the same station; and several copies of it on one station. The
// databases are checked with SQL afterwards.
#include "platform/text_file.h"
#include "tests/support/demo_program.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <csignal>
#include <memory>

namespace velkoran::testing {
namespace {

const QString kProduct = QStringLiteral("7891000000011");

std::unique_ptr<PrivateDisplay> display;

class InterruptedOrderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        program_ = std::make_unique<DemoProgram>(*display, VELKORAN_PROGRAM, VELKORAN_DBTOOL);
        ASSERT_TRUE(program_->Ready()) << "no demo program folder";
    }

    DemoProgram& P() { return *program_; }

    int Count(const QString& database, const QString& select) const {
        bool number = false;
        const int count = program_->Value(database, select).toInt(&number);
        return number ? count : -1;
    }
    // The largest number the station has handed out.
    int Taken() const { return Count("interfac", "select max(NPEDIDO) as R from NUMPEDIDOS"); }
    int Rows(const QString& database, const QString& table, int order) const {
        const QString number = table == QLatin1String("ENTREGAR") ? "PEDIDO" : "NPEDIDO";
        return Count(database, QString("select count(*) as R from %1 where ESTACAO = '01' and "
                                       "%2 = %3")
                                   .arg(table, number)
                                   .arg(order));
    }
    // Items of the work area without their order.
    int Orphans() const {
        return Count("interfac",
                     "select count(*) as R from ITENS I where not exists (select 1 from PEDIDOS "
                     "P where P.ESTACAO = I.ESTACAO and P.NPEDIDO = I.NPEDIDO)");
    }
    QString InUse() const {
        return program_->Value("dados",
                               "select coalesce(EMUSO, '') as R from ESTACOES where ESTACAO = "
                               "'01'");
    }

    // Keys to the order screen, with the keyboard on it as the clerk's desktop gives it.
    void Press(const QString& key) {
        P().Xdotool({"windowfocus", "--sync", P().MainWindow()});
        P().Key(key);
    }

    // "&Abrir Pedido": gives the number the new order took.
    int OpenOrder() {
        const int before = std::max(Taken(), 0);
        Press("alt+a");
        int number = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                number = Taken();
                return number > before;
            },
            20))
            << "no number taken";
        return number;
    }

    // The product typed into the product entry the new order opened.
    void AddItem(int order) {
        const int before = Rows("interfac", "ITENS", order);
        P().Type(kProduct);
        P().Key("Return");
        EXPECT_TRUE(WaitUntil([&] { return Rows("interfac", "ITENS", order) > before; }, 20))
            << "the item of order " << order << " was not saved";
    }

    std::unique_ptr<DemoProgram> program_;
};

// Killed right after the first item of a new order: the order was saved with it, so the next
// start shows it whole under its own number, and the next new order takes the number after.
// The mark the killed run left is known for an ended run's: the next start asks nothing.
TEST_F(InterruptedOrderTest, AnOrderKilledAfterItsFirstItemComesBackWhole) {
    QProcess& first = P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    const int number = OpenOrder();
    AddItem(number);
    ASSERT_TRUE(DemoProgram::End(first, SIGKILL));
    EXPECT_EQ(Rows("interfac", "PEDIDOS", number), 1);
    EXPECT_EQ(Orphans(), 0);

    P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    EXPECT_EQ(Count("interfac", QString("select count(*) as R from PEDIDOS where ESTACAO = '01' "
                                        "and NPEDIDO = %1 and VENDEDOR = 'MARIA'")
                                    .arg(number)),
              1);
    const int next = OpenOrder();
    EXPECT_EQ(next, number + 1);
    AddItem(next);
    EXPECT_EQ(Rows("interfac", "ITENS", number), 1);
    EXPECT_EQ(Rows("interfac", "ITENS", next), 1);
    EXPECT_EQ(Orphans(), 0);
    ASSERT_TRUE(P().Terminate());
    EXPECT_EQ(InUse(), "");
}

// Killed after the order was started but before any item: nothing of it was saved, and its
// number, taken, is never handed out again.
TEST_F(InterruptedOrderTest, AnOrderKilledBeforeItsFirstItemLeavesNothingAndKeepsItsNumber) {
    QProcess& first = P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    const int number = OpenOrder();
    Press("Return");  // Enter on the empty product entry gives it up
    ASSERT_TRUE(DemoProgram::End(first, SIGKILL));
    EXPECT_EQ(Rows("interfac", "PEDIDOS", number), 0);
    EXPECT_EQ(Rows("interfac", "ITENS", number), 0);

    P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    const int next = OpenOrder();
    EXPECT_EQ(next, number + 1);
    AddItem(next);
    EXPECT_EQ(Rows("interfac", "ITENS", number), 0);
    EXPECT_EQ(Orphans(), 0);
    ASSERT_TRUE(P().Terminate());
}

// Killed while the close waits on a batch another program keeps locked: the central database
// gets none of the order, which stays whole in the work area; the next start closes it once.
TEST_F(InterruptedOrderTest, AnOrderKilledInTheMiddleOfItsCloseStaysWholeInTheWorkArea) {
    QProcess& first = P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    const int number = OpenOrder();
    AddItem(number);
    {
        DemoProgram::HeldTransaction batch(
            P(), "dados",
            QString("update ESTLOTE set SITUACAO = SITUACAO where CODIGO = '%1';").arg(kProduct));
        Press("alt+f");
        const bool waiting = WaitUntil(
            [&] {
                return Count("dados",
                             "select count(*) as R from MON$STATEMENTS where MON$STATE = 1 and "
                             "MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SQL_TEXT "
                             "containing 'update ESTLOTE set SALDO'") > 0;
            },
            20);
        ASSERT_TRUE(DemoProgram::End(first, SIGKILL));
        ASSERT_TRUE(waiting) << "the close never reached the locked batch";
    }
    for (const char* table : {"PEDIDOS", "ITENS", "MOVEST"})
        EXPECT_EQ(Rows("dados", table, number), 0) << table;
    EXPECT_EQ(Rows("interfac", "PEDIDOS", number), 1);
    EXPECT_EQ(Rows("interfac", "ITENS", number), 1);

    P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    Press("alt+f");
    EXPECT_TRUE(WaitUntil([&] { return Rows("interfac", "PEDIDOS", number) == 0; }, 20));
    EXPECT_EQ(Rows("dados", "PEDIDOS", number), 1);
    EXPECT_EQ(Rows("dados", "MOVEST", number), 1);
    EXPECT_EQ(Orphans(), 0);
    ASSERT_TRUE(P().Terminate());
}

// Copies of the program that entered one station all the same: the mark stays while any of
// them runs, whichever ends first and however (closed or killed), and goes with the last.
TEST_F(InterruptedOrderTest, TheInUseMarkStaysUntilTheLastCopyOfTheStationEnds) {
    QProcess& first = P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    QProcess& second = P().Start();
    ASSERT_TRUE(P().LogInAtStationInUse("maria", "1234"));
    ASSERT_TRUE(DemoProgram::End(first, SIGTERM));
    EXPECT_EQ(InUse(), "S") << "a copy still works at the station";

    P().Start();
    ASSERT_TRUE(P().LogInAtStationInUse("maria", "1234"));
    ASSERT_TRUE(DemoProgram::End(second, SIGKILL));
    EXPECT_EQ(InUse(), "S");
    ASSERT_TRUE(P().Terminate());
    EXPECT_EQ(InUse(), "");
}

// Of two copies at one station the first closes and the second is killed: the mark is then
// the second's, and known for an ended run's at the next start.
TEST_F(InterruptedOrderTest, TheMarkOfTheLastCopyKilledAsksNothingAtTheNextStart) {
    QProcess& first = P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    QProcess& second = P().Start();
    ASSERT_TRUE(P().LogInAtStationInUse("maria", "1234"));
    ASSERT_TRUE(DemoProgram::End(first, SIGTERM));
    ASSERT_TRUE(DemoProgram::End(second, SIGKILL));
    EXPECT_EQ(InUse(), "S");

    P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    ASSERT_TRUE(P().Terminate());
    EXPECT_EQ(InUse(), "");
}

// A fresh program folder has no work folder for the station: the first printout makes it and
// reaches the print program.
TEST_F(InterruptedOrderTest, AFreshStationPrintsItsFirstOrder) {
    P().WriteSettings({"MODELO DA REQUISICAO...........................: Bobina",
                       "MARGEM ESQUERDA DA REQUISICAO..................: 0",
                       "SALTO FINAL APOS IMPRESSAO DA REQUISICAO.......: 3"});
    ASSERT_TRUE(QFile::copy(VELKORAN_TARVELO, P().Path("TARVELO.EXE")));
    P().Start();
    ASSERT_TRUE(P().LogIn("maria", "1234"));
    const int number = OpenOrder();
    AddItem(number);
    ASSERT_TRUE(QDir(P().Path("Interfac01")).removeRecursively());

    P().Click(716, 188);  // Montar OM FAO
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(P().Path("Interfac01/PedItens.txt")); }, 20))
        << "no print file";
    P().Click(615, 532);  // I&mprimir
    EXPECT_TRUE(WaitUntil(
        [&] {
            const auto jobs = readAllLines(P().Path("Impressos/TARVELO.log"));
            return jobs && jobs->size() == 1;
        },
        20))
        << "the print program got no job";
    const auto printout = readAllLines(P().Path("Interfac01/PedItens.txt"));
    ASSERT_TRUE(printout.has_value());
    EXPECT_TRUE(printout->join('\n').contains(QString("01.%1").arg(number)));
    ASSERT_TRUE(P().Terminate());
}

}  // namespace
}  // namespace velkoran::testing
