// The clerk's actions on the order screen, each from its key or click to the last paint / the
// time the database client alone takes for the statements the action ran ("ratio" counters):
// logging in, "&Abrir Pedido", four scans, the close of the order, "Pes&quisar Pedidos" and a
// search by the client's name. The argument is the number of other stations' orders in the
// central database (0: the demo's own); the close's and the search's times are given too, so
// that their growth with the orders shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <map>

#include "data/modules/tdm2.h"
#include "framework/sql_connection.h"
#include "tests/bench/clerk_actions/client_calls.h"
#include "tests/e2e/login/login_fixture.h"
#include "ui/form1/tform1.h"
#include "ui/search/order_search_panel.h"

namespace velkoran::testing {
namespace {

const char* const kScans[] = {"7891000000011", "7891000000028", "7891000000035", "7891000000042"};

struct Measure {
    double seconds = 0;
    double baseline = 0;
    bench::ClientCalls calls;
    int replayFailures = 0;
};

// The events the action left, paints included, handled.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class ClerkRun : public LoginTest {
  public:
    static void Prepare() { SetUpTestSuite(); }
    static void Finish() { TearDownTestSuite(); }
    void TestBody() override {}

    void Begin(int otherOrders) {
        SetUp();
        FillOrders(otherOrders);
        StartAtLoginPanel();
    }
    void End() { TearDown(); }

    // One clerk's run; each action's measure under its name.
    void Run(std::map<std::string, Measure>& measures) {
        LoginPanel& panel = program_->form1->login;
        panel.EditNome->setFocus();
        panel.EditNome->setText("maria");
        PressKey(panel.EditNome, Qt::Key_Return);
        panel.EditSenhaU->setText("1234");
        Add(measures["login"], [&] { QTest::keyClick(panel.EditSenhaU, Qt::Key_Return); });
        Add(measures["open order"], [&] { Form().buttons.BotAddItem->click(); });
        for (const char* code : kScans) {
            if (code != kScans[0]) {
                DM2->ITENS.Post();
                DM2->ITENS.Append();
                Settle();
            }
            QLineEdit* entry = Form().productEntry.EditCodProd;
            Add(measures["scan"], [&] {
                QTest::keyClicks(entry, QLatin1String(code));
                QTest::keyClick(entry, Qt::Key_Return);
            });
        }
        FillCloseableOrder();
        Settle();
        Add(measures["close"], [&] { Form().buttons.BitBtn5->click(); });
        Add(measures["search panel"], [&] { Form().buttons.BitBtn7->click(); });
        OrderSearchPanel3& search = *Form().search.PainelPesqPedido3();
        search.Edit7->setText("30");
        QTest::keyClicks(search.EditNomePedido3, "UBS");
        Add(measures["search"], [&] { QTest::keyClick(search.EditNomePedido3, Qt::Key_Return); });
        if (search.GradePesqPedido3->model()->rowCount() == 0)
            ADD_FAILURE() << "the search found nothing";
        if (!prompts_.texts().isEmpty())
            ADD_FAILURE() << prompts_.texts().join('|').toStdString();
        PressKey(search.EditNomePedido3, Qt::Key_Escape);
    }

  private:
    TForm1& Form() { return *program_->form1; }

    static void Add(Measure& measure, const std::function<void()>& action) {
        bench::Record();
        QElapsedTimer timer;
        timer.start();
        action();
        Settle();
        measure.seconds += timer.nsecsElapsed() / 1e9;
        const bench::ClientCalls calls = bench::Stop();
        measure.calls.attaches += calls.attaches;
        measure.calls.statements += calls.statements;
        measure.calls.transactions += calls.transactions;
        measure.calls.seconds += calls.seconds;
        const bench::ReplayResult replay = bench::Replay();
        measure.baseline += replay.seconds;
        measure.replayFailures += replay.failed;
    }

    // Closed orders of another station, of other clients and patients, over two years of
    // order and delivery days.
    void FillOrders(int count) {
        if (count == 0)
            return;
        // Bound parameters are not looked for: the block's variables take colons too.
        TSQLConnection central;
        central.Params = TSQLConnection::InterbaseParams(
            QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd"), QStringLiteral("win1252"));
        central.ExecuteValues(
            QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                           "begin insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, NOME, "
                           "PACIENTE, DATAPEDIDO, DATAENTREGA, QDEFORMULAS, VENDEDOR) values "
                           "('09', :i + 1, 'Pedido', '100000000', 'CLIENTE ' || mod(:i, 3000), "
                           "'PACIENTE ' || mod(:i, 20000), dateadd(-mod(:i, 700) day to date "
                           "'2026-12-11'), dateadd(1 - mod(:i, 700) day to date '2026-12-11'), "
                           "1, 'PEDRO'); i = i + 1; end end")
                .arg(count),
            {});
        // The orders the last run's clean-up deleted are collected by the first statement that
        // reads the table: here, not in the program's first search.
        central.ExecuteValues(QStringLiteral("execute block as declare n integer; begin select "
                                             "count(*) from PEDIDOS into :n; end"),
                              {});
    }
};

void ClerkActions(benchmark::State& state) {
    // The first run pays for what any program pays once: fonts, styles, plugins, the engine's
    // first pages.
    static const bool prepared = [] {
        ClerkRun::Prepare();
        std::map<std::string, Measure> discarded;
        ClerkRun run;
        run.Begin(0);
        run.Run(discarded);
        run.End();
        return true;
    }();
    (void)prepared;
    std::map<std::string, Measure> measures;
    for (auto _ : state) {
        ClerkRun run;
        run.Begin(static_cast<int>(state.range(0)));
        run.Run(measures);
        run.End();
    }
    const double runs = static_cast<double>(state.iterations());
    for (const auto& [name, measure] : measures) {
        state.counters[name + " ratio"] = measure.seconds / measure.baseline;
        state.counters[name + " ms"] = measure.seconds * 1000 / runs;
        state.counters[name + " db ms"] = measure.baseline * 1000 / runs;
        state.counters[name + " attaches"] = measure.calls.attaches / runs;
        state.counters[name + " statements"] = measure.calls.statements / runs;
        state.counters[name + " transactions"] = measure.calls.transactions / runs;
        state.counters[name + " in client ms"] = measure.calls.seconds * 1000 / runs;
        state.counters[name + " failed again"] = measure.replayFailures / runs;
    }
}
BENCHMARK(ClerkActions)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkoran::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    velkoran::testing::ClerkRun::Finish();
    return 0;
}
