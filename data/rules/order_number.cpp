/*
 * Hands out a station's next order number so that no two callers get the same one. TakeOrderNumber
 * first makes sure NUMPEDIDOS exists, because it is one of the tables the largest-number query
 * reads. It then starts one above the highest number held in either database and inserts that
 * number into NUMPEDIDOS, moving up by one while the failed insert turns out to be a clash with a
 * number taken by someone else. StationKey supplies the ESTACAO parameter that every query here
 * binds.
 */
#include "data/rules/order_number.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/schema/ddl.h"

#include <QStringList>
#include <algorithm>

namespace velkoran {

namespace {

// Shared by the existence check and the CREATE statement, so both refer to the same table.
const QString kTakenNumbers = QStringLiteral("NUMPEDIDOS");

// A number taken by another program at the same moment is passed over; this many in a row
// means something other than a race is refusing the record.
constexpr int kAttempts = 20;

// One place an order number is stored: a table and the column in it that holds the number.
struct NumberColumn {
    const char* table;
    const char* column;
};

// Where an order's number is kept: a number any of them holds is in use, whether or not its
// order is.
constexpr NumberColumn kNumberColumns[] = {{"PEDIDOS", "NPEDIDO"},   {"ITENS", "NPEDIDO"},
                                           {"ENTREGAR", "PEDIDO"},   {"PEDIFORM", "NPEDIDO"},
                                           {"COMPEDID", "NPEDIDO"},  {"MOVEST", "NPEDIDO"},
                                           {"NUMPEDIDOS", "NPEDIDO"}};

// Binds only ESTACAO; callers that also need NPEDIDO add it to the returned set.
TParams StationKey(const QString& station) {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), station);
    return key;
}

// Reads only the tables the schema places in this database, taking each one's max and then the max
// of those. For example, PEDIDOS at 41, ITENS at 43 and the rest empty gives 43.
int LargestNumber(TSQLQuery& query, schema::Database database, const QString& station) {
    QStringList selects;
    for (const NumberColumn& number : kNumberColumns) {
        if (schema::FindTable(QLatin1String(number.table))->isIn(database)) {
            selects << QStringLiteral("select max(%2) as N from %1 where ESTACAO = :ESTACAO")
                           .arg(QLatin1String(number.table), QLatin1String(number.column));
        }
    }
    return QueryValue(query,
                      QStringLiteral("select max(N) from (") +
                          selects.join(QStringLiteral(" union all ")) +
                          QStringLiteral(") as NUMEROS"),
                      StationKey(station))
        .toInt();
}

// Asks the system table RDB$RELATIONS, so the answer reflects the live database rather than the
// schema definitions.
bool TableExists(TSQLQuery& query, const QString& table) {
    TParams name;
    name.SetValue(QStringLiteral("TABELA"), table);
    return QueryValue(query,
                      QStringLiteral("select count(*) from RDB$RELATIONS where "
                                     "RDB$RELATION_NAME = :TABELA"),
                      name)
               .toInt() > 0;
}

// The check comes first so an existing table is never created again. After a failed CREATE, the
// check is repeated so that a table created meanwhile by someone else is accepted and any other
// failure is rethrown.
void CreateTakenNumbersIfMissing(TDM2& dm2) {
    if (TableExists(dm2.SQLQuery1, kTakenNumbers))
        return;
    try {
        dm2.SQLConnection1.Execute(
            schema::CreateTableStatement(*schema::FindTable(kTakenNumbers), schema::kInterface));
    } catch (const EDatabaseError&) {
        // Another program may have created it a moment before.
        if (!TableExists(dm2.SQLQuery1, kTakenNumbers))
            throw;
    }
}

// Called only after an insert fails: a row already present means another program took this number
// first.
bool NumberTaken(TDM2& dm2, const QString& station, int number) {
    TParams key = StationKey(station);
    key.SetValue(QStringLiteral("NPEDIDO"), number);
    return QueryValue(dm2.SQLQuery1,
                      QStringLiteral("select count(*) from NUMPEDIDOS where ESTACAO = :ESTACAO "
                                     "and NPEDIDO = :NPEDIDO"),
                      key)
               .toInt() > 0;
}

}  // namespace

// The start is the larger of the two databases' maxima plus one. For example, work area 57 and
// central 60 gives 61; if 61 is refused and is now in NUMPEDIDOS, 62 is tried next.
int TakeOrderNumber(TDM& dm, TDM2& dm2, const QString& station) {
    CreateTakenNumbersIfMissing(dm2);
    int number = std::max(LargestNumber(dm2.SQLQuery1, schema::kInterface, station),
                          LargestNumber(dm.SQLQuery1, schema::kCentral, station)) +
                 1;
    // The attempt count and the number advance together; the loop ends only by returning or
    // throwing.
    for (int attempt = 1;; ++attempt, ++number) {
        TParams taken = StationKey(station);
        taken.SetValue(QStringLiteral("NPEDIDO"), number);
        try {
            dm2.SQLConnection1.Execute(
                QStringLiteral("insert into NUMPEDIDOS (ESTACAO, NPEDIDO, DATAHORA) values "
                               "(:ESTACAO, :NPEDIDO, CURRENT_TIMESTAMP)"),
                taken);
            return number;
        } catch (const EDatabaseError&) {
            // Rethrows the insert's own error on the twentieth failure, or when the number is not
            // recorded and so something other than a clash refused it.
            if (attempt == kAttempts || !NumberTaken(dm2, station, number))
                throw;
        }
    }
}

}  // namespace velkoran
