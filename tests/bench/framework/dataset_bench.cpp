// Ratios against plain baselines:
//   OpenRows: opening 100,000 rows through a client dataset / the same rows read with a plain
//             QSqlQuery loop ("ratio" counter).
//   PostAndApply: post, apply and refresh of one row in a dataset of 10 rows over a table of
//             1,000,000 rows / the same over a table of 10 rows ("ratio" counter, should stay
//             under 2).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlQuery>
#include <memory>

#include "framework/client_dataset.h"
#include "framework/module_helpers.h"
#include "framework/provider.h"
#include "framework/sql_connection.h"
#include "tests/support/embedded_data_folder.h"

namespace velkoran {
namespace {

// Built only through Db(). It fills DIGITOS with the digits 0 to 9, then uses cross joins of that
// table to fill tables of 100,000, 1,000,000 and 10 rows.
struct Database {
    Database() {
        folder.Create("dados");
        connection.Params = TSQLConnection::InterbaseParams(
            QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd"), QStringLiteral("win1252"));
        // Each copy of DIGITOS in a cross join supplies one decimal digit of the row number.
        connection.Execute("CREATE TABLE DIGITOS (D INTEGER NOT NULL)");
        for (int d = 0; d < 10; ++d) {
            TParams params;
            params.SetValue("D", d);
            connection.Execute("INSERT INTO DIGITOS VALUES (:D)", params);
        }
        MakeTable("ROWS100K", 5);
        MakeTable("ROWS1M", 6);
        MakeTable("ROWS10", 1);
    }

    // A table of 10^digits rows with a primary key.
    void MakeTable(const QString& name, int digits) {
        connection.Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, "
                                          "NOME VARCHAR(30), VALOR DOUBLE PRECISION, DATA DATE)")
                               .arg(name));
        QString number = "d0.D";
        QString from = "DIGITOS d0";
        // For digits = 2 the loop makes number "d0.D + 10 * d1.D" and from "DIGITOS d0, DIGITOS
        // d1". The 100 combinations give 0 to 99, so the IDs run 1 to 100.
        for (int i = 1; i < digits; ++i) {
            number += QStringLiteral(" + %1 * d%2.D").arg(static_cast<int>(std::pow(10, i))).arg(i);
            from += QStringLiteral(", DIGITOS d%1").arg(i);
        }
        // The expression %2 stands in for each row's number n. The row gets ID n + 1, a NOME built
        // from n, VALOR n / 7.0, and a DATA that cycles through 365 days from a fixed start.
        connection.Execute(QStringLiteral("INSERT INTO %1 SELECT %2 + 1, 'NOME ' || (%2), "
                                          "(%2) / 7.0, DATE '2024-01-01' + MOD(%2, 365) FROM %3")
                               .arg(name, number, from));
    }

    // Members are built in declaration order before the constructor body runs, so folder.Create
    // runs once both exist.
    testing::EmbeddedDataFolder folder;
    TSQLConnection connection{QStringLiteral("SQLConnection1")};
};

// The tables are built on the first call only; every later call and both benchmarks share them.
Database& Db() {
    static Database database;
    return database;
}

// The members are declared in the order they point at one another: provider takes sql and cds
// takes provider. Each therefore exists before the next one is built, and they are destroyed in
// reverse.
struct Triplet {
    Triplet(const QString& select)
        : sql(&Db().connection), provider(&sql), cds(QStringLiteral("Bench"), &provider) {
        sql.SetCommandText(select);
    }
    TSQLDataSet sql;
    TDataSetProvider provider;
    TClientDataSet cds;
};

double ReadWithQuery(const QString& select) {
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(Db().connection.Database());
    // In forward-only mode the query keeps no rows behind the cursor, so the baseline counts only
    // the read of the four columns of each row.
    query.setForwardOnly(true);
    query.exec(select);
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < 4; ++i) {
            benchmark::DoNotOptimize(query.value(i));
        }
        ++rows;
    }
    benchmark::DoNotOptimize(rows);
    return timer.nsecsElapsed() / 1e9;
}

void OpenRows(benchmark::State& state) {
    const QString select = "SELECT ID, NOME, VALOR, DATA FROM ROWS100K";
    // ReadWithQuery calls Db() after its timer starts, so calling it here keeps the table build
    // out of the first baseline.
    Db();
    double subject = 0;
    double baseline = 0;
    for (auto _ : state) {
        baseline += ReadWithQuery(select);
        QElapsedTimer timer;
        timer.start();
        // Building the Triplet is inside the timed span, so dataset setup counts against the
        // subject.
        Triplet t(select);
        t.cds.Open();
        benchmark::DoNotOptimize(t.cds.RecordCount());
        const double seconds = timer.nsecsElapsed() / 1e9;
        subject += seconds;
        state.SetIterationTime(seconds);
    }
    // Both sums run over the same 5 iterations; for example, 2.5 s of subject over 0.5 s of
    // baseline gives a ratio of 5.
    state.counters["ratio"] = subject / baseline;
}
BENCHMARK(OpenRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Post fires the AfterPost handler set in PostAndApply, so the apply and refresh fall inside the
// timed span. The round number makes NOME differ on each post.
double PostApplyRefresh(Triplet& t, int round) {
    QElapsedTimer timer;
    timer.start();
    t.cds.Edit();
    t.cds.FieldByName("NOME").SetAsString(QStringLiteral("NOVO %1").arg(round));
    t.cds.Post();
    return timer.nsecsElapsed() / 1e9;
}

void PostAndApply(benchmark::State& state) {
    // Both datasets hold 10 rows, so only the size of the table underneath differs.
    Triplet big("SELECT ID, NOME, VALOR, DATA FROM ROWS1M WHERE ID BETWEEN 500001 AND 500010");
    Triplet small("SELECT ID, NOME, VALOR, DATA FROM ROWS10 WHERE ID BETWEEN 1 AND 10");
    // AfterPost is set before Open, and Last leaves both datasets on the row that every round
    // edits.
    for (Triplet* t : {&big, &small}) {
        t->cds.AfterPost = ApplyAndRefresh(0);
        t->cds.Open();
        t->cds.Last();
    }
    double subject = 0;
    double baseline = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        baseline += PostApplyRefresh(small, round);
        const double seconds = PostApplyRefresh(big, round);
        subject += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = subject / baseline;
}
BENCHMARK(PostAndApply)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
}  // namespace velkoran

BENCHMARK_MAIN();
