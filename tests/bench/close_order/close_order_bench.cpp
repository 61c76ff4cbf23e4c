// Closing an order of 50 items into a central database that already holds N stock movements
// (1,000 and 1,000,000) / the same order, items, movements and batch updates written by plain
// statements in one transaction ("ratio" counter; the goal is at most 1.5, and the same for both
// sizes).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/close_order.h"
#include "data/rules/sql_helpers.h"
#include "data/settings/site_settings.h"
#include "platform/scripted_prompts.h"
#include "tests/support/embedded_data_folder.h"
#include "tools/dbtool/database_setup.h"

namespace velkoran {
namespace {

// Items in the order; the constructor makes one stock lot for each of them.
constexpr int kItems = 50;

// Gathers name and value pairs into one parameter set.
TParams Values(std::vector<std::pair<const char*, QVariant>> values) {
    TParams params;
    for (const auto& [name, value] : values)
        params.SetValue(QLatin1String(name), value);
    return params;
}

// Item at position line of order 7 of station 01: product P followed by the line, lot L1, quantity
// 2. The same set binds its item row, its movement and its lot update.
TParams Item(int line) {
    return Values({{"ESTACAO", "01"},
                   {"NPEDIDO", 7},
                   {"CODPROD", QStringLiteral("P%1").arg(line)},
                   {"NUMLOTEMEDICAM", "L1"},
                   {"DESCRICAO", QStringLiteral("PRODUTO %1").arg(line)},
                   {"FABRICANTE", "FORN A"},
                   {"LABORATORIO", "Almoxarifado"},
                   {"UNIDADE", "CX"},
                   {"ORDEM", line},
                   {"QDE", 2}});
}

// The placeholders take their names from Item's parameters.
const QString kInsertItem =
    "insert into ITENS (ESTACAO, NPEDIDO, CODPROD, NUMLOTEMEDICAM, DESCRICAO, FABRICANTE, "
    "LABORATORIO, UNIDADE, ORDEM, QDE) values (:ESTACAO, :NPEDIDO, :CODPROD, :NUMLOTEMEDICAM, "
    ":DESCRICAO, :FABRICANTE, :LABORATORIO, :UNIDADE, :ORDEM, :QDE)";
const QString kInsertOrder =
    "insert into PEDIDOS (ESTACAO, NPEDIDO, TIPOPEDIDO, VETF, NOME) values ('01', 7, 'Pedido', "
    "'000000000', 'UNIDADE')";

struct Databases {
    // Sets up both databases in the embedded folder, then opens both modules on them. It also
    // makes one lot per item with balances of 1,000,000. Each raw write takes 2 from each lot's
    // forecast balance, and nothing here restores it.
    Databases() {
        for (schema::Database database : {schema::kCentral, schema::kInterface})
            dbtool::SetUpDatabase({QString(), folder.Path()}, database, {});
        UseSettings({});
        dm = std::make_unique<TDM>(DatabaseServers{});
        dm2 = std::make_unique<TDM2>(DatabaseServers{});
        TSQLConnection& central = dm->SQLConnection1;
        for (int line = 1; line <= kItems; ++line) {
            central.Execute(
                "insert into ESTLOTE (DESCRICAO, CODIGO, LOTE, FORNECEDOR, LABORATORIO, "
                "SALDOPREVISTO, SALDOCORRENTE) values (:DESCRICAO, :CODPROD, 'L1', 'FORN A', "
                "'Almoxarifado', 1000000, 1000000)",
                Item(line));
        }
    }

    // Tops the movements of other orders up to the count.
    void FillMovements(int count) {
        // Rows are added with codes from present+1 up to count, for station 02, with 20 movements
        // per order number.
        const int present = QueryValue(dm->SQLQuery1, "select count(*) from MOVEST").toInt();
        // Databases are shared by both arguments, so after the 1,000 run the 1,000,000 run adds
        // only the 999,000 missing rows.
        if (present >= count)
            return;
        // One statement on the server: the rows never travel.
        dm->SQLConnection1.ExecuteValues(
            QStringLiteral(
                "execute block as declare i integer = %1; begin while (i < %2) do begin "
                "insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, FORNECEDOR, "
                "DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE) values (:i + 1, '02', :i / 20, "
                "'P' || mod(:i, 50), 'L1', 'FORN A', 'PRODUTO', 'Almoxarifado', 1, 'CX'); "
                "i = i + 1; end end")
                .arg(present)
                .arg(count),
            {});
    }

    // The order back in the work area, and nothing of it centrally.
    void ResetOrder() {
        // The dataset is closed before its rows are deleted and is reopened last, on the rebuilt
        // rows.
        dm2->PEDIDOS.Close();
        TSQLConnection& central = dm->SQLConnection1;
        // Removes the central rows of order 01/7 left by the last close or raw write, deleting
        // movements and items before the order.
        central.Execute("delete from MOVEST where ESTACAO = '01' and NPEDIDO = 7");
        central.Execute("delete from ITENS where ESTACAO = '01' and NPEDIDO = 7");
        central.Execute("delete from PEDIDOS where ESTACAO = '01' and NPEDIDO = 7");
        TSQLConnection& work = dm2->SQLConnection1;
        // The order and its 50 items are written back to the work area in one transaction.
        work.StartTransaction();
        work.Execute("delete from ITENS");
        work.Execute("delete from PEDIDOS");
        work.Execute(kInsertOrder);
        for (int line = 1; line <= kItems; ++line)
            work.Execute(kInsertItem, Item(line));
        work.Commit();
        dm2->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM2", dm2->SQLDS_Pedidos) +
                                          " from PEDIDOS where ESTACAO = '01' order by NPEDIDO");
        dm2->PEDIDOS.Open();
    }

    // The rows the close writes, by plain statements in one transaction.
    void WriteRaw() {
        TSQLConnection& central = dm->SQLConnection1;
        central.StartTransaction();
        central.Execute(kInsertOrder);
        // New movement codes follow the highest remaining one. With 1,000 other movements, they
        // are 1,001 to 1,050.
        const int next = QueryValue(dm->SQLQuery1, "select max(CODMOVEST) from MOVEST").toInt();
        for (int line = 1; line <= kItems; ++line) {
            TParams item = Item(line);
            central.Execute(kInsertItem, item);
            item.SetValue("CODMOVEST", next + line);
            central.Execute(
                "insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, FORNECEDOR, "
                "DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE, USADOESTPREV, USADOESTCOR) values "
                "(:CODMOVEST, :ESTACAO, :NPEDIDO, :CODPROD, :NUMLOTEMEDICAM, :FABRICANTE, "
                ":DESCRICAO, :LABORATORIO, :QDE, :UNIDADE, '1', '0')",
                item);
            central.Execute(
                "update ESTLOTE set SALDOPREVISTO = SALDOPREVISTO - :QDE where CODIGO = :CODPROD "
                "and LOTE = :NUMLOTEMEDICAM and FORNECEDOR = :FABRICANTE and LABORATORIO = "
                ":LABORATORIO",
                item);
        }
        // A single commit covers the order, its 50 items, 50 movements and 50 lot updates.
        central.Commit();
    }

    testing::EmbeddedDataFolder folder;
    ScriptedPrompts prompts;
    ScopedPrompts scoped{prompts};
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDM2> dm2;
};

// One instance for the whole run, so the databases are set up once and movements build up across
// arguments.
Databases& Db() {
    static Databases databases;
    return databases;
}

double Seconds(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e9;
}

void CloseOrder(benchmark::State& state) {
    Databases& db = Db();
    db.FillMovements(static_cast<int>(state.range(0)));
    double subject = 0;
    double baseline = 0;
    for (auto _ : state) {
        db.ResetOrder();
        // The work-area dataset stays closed during the raw write, which reads nothing from it.
        db.dm2->PEDIDOS.Close();
        baseline += Seconds([&] { db.WriteRaw(); });

        // Resets again to delete the raw write's central rows before the close writes the same
        // order.
        db.ResetOrder();
        bool closed = false;
        const double seconds = Seconds([&] { closed = CloseOrderIntoCentral(*db.dm, *db.dm2); });
        if (!closed)
            state.SkipWithError("the close failed");
        subject += seconds;
        // Only the close's time is reported per iteration; the raw write enters just the ratio.
        state.SetIterationTime(seconds);
    }
    // Sum of close times over sum of raw-write times across all iterations.
    state.counters["ratio"] = subject / baseline;
}
// The arguments run in the order given against the same static databases. Manual time makes the
// reported time the close's alone.
BENCHMARK(CloseOrder)
    ->Arg(1000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace velkoran

BENCHMARK_MAIN();
