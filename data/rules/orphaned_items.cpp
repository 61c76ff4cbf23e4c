/*
 * Recreates the missing order rows of the work area for numbers that a station's items or
 * deliveries still point to. OrphanedNumbers lists those numbers, and NewOrderDefaults builds one
 * set of column values shared by every restored order. InsertOrder adds the key and the sums of
 * that order's items, then inserts the row straight into PEDIDOS with SQL. Every query reuses
 * dm2.SQLQuery1 and closes it before and after use. The result names each restored order as
 * "station.number".
 */
#include "data/rules/orphaned_items.h"

#include "data/modules/tdm2.h"
#include "data/rules/new_order.h"
#include "data/rules/sql_helpers.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "platform/clock.h"

#include <map>

namespace velkoran {

namespace {

// Order numbers of the station that items or a delivery hold while no order row does.
std::vector<int> OrphanedNumbers(TDM2& dm2, const QString& station) {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), station);
    TSQLQuery& query = dm2.SQLQuery1;
    query.Close();
    // UNION, not UNION ALL, so a number held by both items and a delivery is restored once.
    // Ordering by 1 gives ascending numbers.
    query.SetSQL(QStringLiteral(
        "select NPEDIDO from ITENS I where ESTACAO = :ESTACAO and not exists (select 1 from "
        "PEDIDOS P where P.ESTACAO = I.ESTACAO and P.NPEDIDO = I.NPEDIDO) union select PEDIDO "
        "from ENTREGAR E where ESTACAO = :ESTACAO and not exists (select 1 from PEDIDOS P "
        "where P.ESTACAO = E.ESTACAO and P.NPEDIDO = E.PEDIDO) order by 1"));
    // The one ESTACAO parameter serves both halves of the union.
    query.Params = key;
    query.Open();
    std::vector<int> numbers;
    for (query.First(); !query.Eof(); query.Next())
        numbers.push_back(query.Fields(0).AsInteger());
    query.Close();
    return numbers;
}

// The values a new order takes from the work area's defaults and the settings.
std::map<QString, QVariant> NewOrderDefaults(TDM2& dm2) {
    // Fixed values come first; a non-empty Padrao then overrides six of them, RECEBIDOPOR
    // included, from the row it stands on.
    std::map<QString, QVariant> values{
        {QStringLiteral("VENDEDOR"), CurrentUserName},
        {QStringLiteral("RECEBIDOPOR"), UpperLoginName},
        {QStringLiteral("LABORATORIO"), Settings().DefaultLaboratory},
        {QStringLiteral("IMPORTADO"), QStringLiteral("R")},
        {QStringLiteral("SITENTREGA"), QStringLiteral("P0")},
        {QStringLiteral("CODENTREGA"), QStringLiteral("US")},
        {QStringLiteral("HORAPEDIDO"), Now().time()}};
    TClientDataSet& defaults = dm2.Padrao;
    defaults.Open();
    if (!defaults.IsEmpty()) {
        for (const char* column : {"RECEBIDOPOR", "ENTREGUEPOR", "DATAPEDIDO", "DATAENTREGA",
                                   "HORAENTREGA", "TIPOPEDIDO"})
            values[QLatin1String(column)] = defaults.FieldByName(QLatin1String(column)).Value();
    }
    defaults.Close();
    // The payment form is always taken from FirstPaymentForm, whatever Padrao holds.
    values[QStringLiteral("FORMAPAGAMENTO")] = FirstPaymentForm();
    return values;
}

// The totals the order screen computes from the items: price, cost, discount, the discount's
// share of the price, and what is left to pay.
std::map<QString, QVariant> ItemTotals(TDM2& dm2, const TParams& key) {
    TSQLQuery& query = dm2.SQLQuery1;
    query.Close();
    // COALESCE makes an order held only by a delivery, with no items, total 0 rather than null.
    query.SetSQL(QStringLiteral(
        "select coalesce(sum(VALTOT), 0), coalesce(sum(CUSTOT), 0), coalesce(sum(DESCDIN), 0) "
        "from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"));
    query.Params = key;
    query.Open();
    const double price = query.Fields(0).AsFloat();
    const double cost = query.Fields(1).AsFloat();
    const double discount = query.Fields(2).AsFloat();
    query.Close();
    // For example, price 200 and discount 30 give DESCPERC 15 and PRECOFINAL 170. A price of 0
    // gives DESCPERC 0, which avoids dividing by zero.
    return {{QStringLiteral("PRECOTOTAL"), price},
            {QStringLiteral("CUSTO"), cost},
            {QStringLiteral("DESCONTO"), discount},
            {QStringLiteral("DESCPERC"), price > 0 ? 100 * discount / price : 0.0},
            {QStringLiteral("PRECOFINAL"), price - discount}};
}

// values arrives as a copy, so the merge below leaves the caller's defaults unchanged for the next
// order.
void InsertOrder(TDM2& dm2, std::map<QString, QVariant> values, const QString& station,
                 int number) {
    TParams params;
    params.SetValue(QStringLiteral("ESTACAO"), station);
    params.SetValue(QStringLiteral("NPEDIDO"), number);
    // merge keeps any key values already holds, so a default under a total's name would win over
    // the sum.
    values.merge(ItemTotals(dm2, params));
    QStringList columns{QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO")};
    QStringList marks{QStringLiteral(":ESTACAO"), QStringLiteral(":NPEDIDO")};
    for (const auto& [column, value] : values) {
        // Every key must be a field of dm2.PEDIDOS, which supplies the type and size used for
        // fitting.
        const TField& field = dm2.PEDIDOS.FieldByName(column);
        QVariant fitted = value;
        // A string longer than its field is cut to the field's size; a 40-character name in a
        // 30-character field keeps the first 30.
        if (field.DataType() == TFieldType::ftString && field.Size() > 0 &&
            value.typeId() == QMetaType::QString)
            fitted = value.toString().left(field.Size());
        columns << column;
        marks << QLatin1Char(':') + column;
        params.SetValue(column, fitted);
    }
    dm2.SQLConnection1.Execute(
        QStringLiteral("insert into PEDIDOS (") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
        params);
}

}  // namespace

// Returns an empty list without opening Padrao when nothing is orphaned. The defaults are built
// once, so every restored order gets the same HORAPEDIDO. A failed insert throws, and the orders
// already inserted stay.
QStringList RestoreOrphanedItems(TDM2& dm2, const QString& station) {
    QStringList restored;
    const std::vector<int> numbers = OrphanedNumbers(dm2, station);
    if (numbers.empty())
        return restored;
    const std::map<QString, QVariant> defaults = NewOrderDefaults(dm2);
    for (int number : numbers) {
        InsertOrder(dm2, defaults, station, number);
        restored << station + QLatin1Char('.') + QString::number(number);
    }
    return restored;
}

}  // namespace velkoran
