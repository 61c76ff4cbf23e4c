/*
 * Reads station 01's orders, items, order numbers and stock movements from the work area and the
 * central database into ClerkTables, all through one forward-only query helper. It also builds the
 * text that stands for what a supervisor's code guards on an order. ReadOrders and ReadItems run
 * the same statements on either connection, so work and central tables can be compared key by key.
 */
#include "tests/e2e/random_clerk/clerk_tables.h"

#include "framework/sql_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace velkoran::testing {

namespace {

// The select list and the keys of the header map both come from this text, split on ", ". A column
// added here therefore lands at result index 4 onward, in the same order.
const char kHeaderColumns[] = "PACIENTE, FONEPACIENTE, MEDICO, NOME, CRM";

// A statement that fails is a fault of the checks, not of the program: it stops the run.
template <typename Row>
void ForEachRow(TSQLConnection& connection, const QString& sql, Row row) {
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    // A failed statement throws with its SQL and the driver's error text, so ReadClerkTables ends
    // with no tables at all.
    if (!query.exec(sql))
        throw std::runtime_error(
            (sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    while (query.next())
        row(query);
}

std::map<int, ClerkOrder> ReadOrders(TSQLConnection& connection) {
    std::map<int, ClerkOrder> orders;
    const QStringList header = QString::fromLatin1(kHeaderColumns).split(QStringLiteral(", "));
    ForEachRow(connection,
               QStringLiteral("select NPEDIDO, TIPOPEDIDO, VETF, PRECOTOTAL, %1 from PEDIDOS "
                              "where ESTACAO = '01'")
                   .arg(QLatin1String(kHeaderColumns)),
               [&](const QSqlQuery& q) {
                   // operator[] creates the order the first time its number is seen, so NPEDIDO 7
                   // fills orders[7]. Header values are trimmed so that padded columns compare
                   // with the text as typed.
                   ClerkOrder& order = orders[q.value(0).toInt()];
                   order.type = q.value(1).toString();
                   order.vetf = q.value(2).toString();
                   order.total = q.value(3).toDouble();
                   for (int i = 0; i < header.size(); ++i)
                       order.header[header[i]] = q.value(4 + i).toString().trimmed();
               });
    return orders;
}

std::map<int, std::vector<ClerkItem>> ReadItems(TSQLConnection& connection) {
    std::map<int, std::vector<ClerkItem>> items;
    ForEachRow(connection,
               QStringLiteral("select NPEDIDO, ORDEM, CODPROD, NUMLOTEMEDICAM, UNIDADE, QDE, "
                              "VALUNIT, VALTOT from ITENS where ESTACAO = '01' order by NPEDIDO, "
                              "ORDEM"),
               [&](const QSqlQuery& q) {
                   // The statement's order by keeps each order's vector in ORDEM order. The braces
                   // fill ClerkItem's fields in declaration order, from line through total.
                   items[q.value(0).toInt()].push_back(
                       {q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble(),
                        q.value(7).toDouble()});
               });
    return items;
}

}  // namespace

QString ClerkItem::Guarded() const {
    // The quantity is written with two decimals, so 2.5 and 2.50 give the same text: "<product>
    // 2.50 <batch>".
    return QStringLiteral("%1 %2 %3").arg(product).arg(quantity, 0, 'f', 2).arg(batch);
}

QString ClerkTables::Guarded(const ClerkOrder& order, const std::vector<ClerkItem>& items) {
    QStringList parts;
    // Of the header, the health unit and the prescriber ask for the code on a closed order.
    for (const char* column : {"NOME", "MEDICO"})
        parts << QLatin1String(column) + QLatin1Char('=') + order.header.at(QLatin1String(column));
    QStringList lines;
    for (const ClerkItem& item : items)
        lines << item.Guarded();
    // Sorting makes the text independent of line order: two orders with the same items in other
    // lines give the same text.
    lines.sort();
    return parts.join(u' ') + QStringLiteral(" | ") + lines.join(QStringLiteral(", "));
}

ClerkTables ReadClerkTables(TSQLConnection& central, TSQLConnection& work) {
    ClerkTables tables;
    tables.workOrders = ReadOrders(work);
    tables.workItems = ReadItems(work);
    tables.centralOrders = ReadOrders(central);
    tables.centralItems = ReadItems(central);
    ForEachRow(work, QStringLiteral("select NPEDIDO from NUMPEDIDOS where ESTACAO = '01'"),
               [&](const QSqlQuery& q) { tables.numbering.insert(q.value(0).toInt()); });
    ForEachRow(
        central, QStringLiteral("select LOTE, SALDOPREVISTO from ESTLOTE"),
        [&](const QSqlQuery& q) { tables.balance[q.value(0).toString()] = q.value(1).toDouble(); });
    ForEachRow(central,
               QStringLiteral("select NPEDIDO, CODPROD, LOTE, QUANTIDADE from MOVEST where "
                              "ESTACAO = '01'"),
               [&](const QSqlQuery& q) {
                   const double moved = q.value(3).toDouble();
                   // Quantities add up per batch across all orders, and per order under
                   // "product/batch", so two movement rows of one order and batch sum into one
                   // entry.
                   tables.movedByBatch[q.value(2).toString()] += moved;
                   tables.movedByOrder[q.value(0).toInt()][q.value(1).toString() + u'/' +
                                                           q.value(2).toString()] += moved;
               });
    ForEachRow(central, QStringLiteral("select CRM, NOME from MEDICOS"), [&](const QSqlQuery& q) {
        // CRM keys are trimmed, like the header's CRM, so the two can be matched directly.
        tables.prescribers[q.value(0).toString().trimmed()] = q.value(1).toString().trimmed();
    });
    ForEachRow(
        central, QStringLiteral("select CODIGO, UNID_VENDA from COMPONEN"),
        [&](const QSqlQuery& q) { tables.units[q.value(0).toString()] = q.value(1).toString(); });
    return tables;
}

}  // namespace velkoran::testing
