/*
 * Seeds an order 01.7 with its items, batches and delivery rows for the close tests, and reads
 * rows back from the embedded databases as text. FullRow fills every column the schema catalog
 * lists for a table with a sample value, then applies the given overrides; WorkOrder and
 * OrderWithItems put fixed order and item values on top of it. RowsOf opens a fresh connection on
 * each call, and OrderRows counts the order's rows through it. Close positions the work area on
 * 01.7 and runs the close with events that record into reported_.
 */
#include "tests/integration/data_rules/close_fixture.h"

#include "data/schema/catalog.h"
#include "framework/sql_connection.h"
#include "framework/sql_dataset.h"

#include <QDate>
#include <QTime>

namespace velkoran::testing {

namespace {

using schema::ColumnType;

// A value for every column, different per column, that fits its type and width.
QVariant SampleValue(const schema::Column& column, int index) {
    // The value depends on the column's position: at index 2 an integer is 13, a decimal 2.25 and
    // a date 2026-05-03; at index 30 the date's day is 1 + 30 % 28 = 3. A text is the column's
    // name cut to the smaller of its size and 10 characters.
    switch (column.type) {
        case ColumnType::Text:
            // The work area reads some texts narrower than the table holds them.
            return QString(QLatin1String(column.name)).left(qMin(column.size, 10));
        case ColumnType::Integer:
        case ColumnType::SmallInt:
            return index + 11;
        case ColumnType::Decimal:
        case ColumnType::Double:
            return index + 0.25;
        case ColumnType::Date:
            return QDate(2026, 5, 1 + index % 28);
        case ColumnType::Time:
            return QTime(8, index % 60);
        // An invalid value makes FullRow leave the column out of the row.
        default:
            return {};
    }
}

schema::SeedRow FullRow(const char* table, unsigned databases,
                        const std::vector<std::pair<const char*, QVariant>>& overrides) {
    schema::SeedRow row{table, databases, {}};
    const schema::Table* definition = schema::FindTable(QLatin1String(table));
    // The index counts every column, including those an override replaces, so each column's sample
    // differs from its neighbours'.
    int index = 0;
    for (const schema::Column& column : definition->columns) {
        QVariant value = SampleValue(column, index++);
        // Overrides are applied in their given order, so for a repeated name the last one wins. An
        // override holding an invalid QVariant, such as NPED's, removes the column from the row.
        for (const auto& [name, given] : overrides) {
            if (QLatin1String(name) == QLatin1String(column.name))
                value = given;
        }
        if (value.isValid())
            row.values.emplace_back(column.name, value);
    }
    return row;
}

// Each fresh connection of RowsOf names its database with this text.
QString DataBaseText(schema::Database database) {
    return ":C:\\velkoran\\" + schema::DatabaseName(database) + "\\velkoran.bd";
}

}  // namespace

schema::SeedRow CloseTest::WorkOrder(
    const std::vector<std::pair<const char*, QVariant>>& overrides) {
    std::vector<std::pair<const char*, QVariant>> values = {{"ESTACAO", "01"},
                                                            {"NPEDIDO", 7},
                                                            {"TIPOPEDIDO", "Pedido"},
                                                            {"VETF", "000000000"},
                                                            {"ENTREGUEPOR", "3"},
                                                            {"SITENTREGA", "FA"},
                                                            {"VENDEDOR", "Maria"},
                                                            {"PACIENTE", "JOSE DA SILVA"},
                                                            {"DATAPEDIDO", QDate(2026, 6, 10)},
                                                            {"NPED", QVariant()}};
    // Appended after the defaults, so a caller's override of the same column replaces the default
    // in FullRow.
    values.insert(values.end(), overrides.begin(), overrides.end());
    return FullRow("PEDIDOS", schema::kInterface, values);
}

std::vector<schema::SeedRow> CloseTest::OrderWithItems(
    const std::vector<std::pair<const char*, QVariant>>& overrides) {
    // Each line costs 2.50 a unit with 10% off; the order totals lines of 1, 2 and 3 units.
    std::vector<std::pair<const char*, QVariant>> order = {{"PRECOTOTAL", 15},
                                                           {"CUSTO", 7.5},
                                                           {"DESCONTO", 1.5},
                                                           {"PRECOFINAL", 13.5},
                                                           {"DESCPERC", 10}};
    order.insert(order.end(), overrides.begin(), overrides.end());
    std::vector<schema::SeedRow> rows = {WorkOrder(order)};
    for (int line = 1; line <= kItems; ++line) {
        const QString batch = QString("L%1").arg(line);
        rows.push_back(FullRow("ITENS", schema::kInterface,
                               {{"ESTACAO", "01"},
                                {"NPEDIDO", 7},
                                {"CODPROD", "7891000100"},
                                {"NUMLOTEMEDICAM", batch},
                                {"ORDEM", line},
                                {"QDE", line},
                                {"VALUNIT", 2.5},
                                {"CUSTOUNITR", 1.25},
                                {"DESCPERC", 10},
                                {"VALTOT", 2.5 * line},
                                {"CUSTOT", 1.25 * line},
                                {"DESCDIN", 0.25 * line},
                                {"VALFINAL", 2.25 * line},
                                {"PRECO_DESC", 2.5 * line},
                                {"FABRICANTE", "FORN A"},
                                {"LABORATORIO", "Almoxarifado"}}));
        // Each batch starts with 100 forecast units, 300 over the three, so a close of quantities
        // 1, 2 and 3 leaves 294.
        rows.push_back(FullRow("ESTLOTE", schema::kCentral,
                               {{"CODIGO", "7891000100"},
                                {"LOTE", batch},
                                {"FORNECEDOR", "FORN A"},
                                {"LABORATORIO", "Almoxarifado"},
                                {"VALIDADE", QDate(2027, 6, 30)},
                                {"SALDOPREVISTO", 100},
                                {"SALDOCORRENTE", 100}}));
    }
    // The flags combine, so the same delivery row is seeded in both databases.
    rows.push_back(FullRow("ENTREGAR", schema::kInterface | schema::kCentral,
                           {{"ESTACAO", "01"}, {"PEDIDO", 7}}));
    return rows;
}

QStringList CloseTest::RowsOf(schema::Database database, const char* table, int order) {
    TSQLConnection connection;
    connection.Params = TSQLConnection::InterbaseParams(DataBaseText(database), "win1252");
    TSQLQuery query(&connection);
    // The delivery table keys the order by PEDIDO, the others by NPEDIDO; sorting on the first
    // three columns puts the items in key order.
    const QString key = QLatin1String(table) == QLatin1String("ENTREGAR") ? "PEDIDO" : "NPEDIDO";
    query.SetSQL(QString("select * from %1 where ESTACAO = '01' and %2 = %3 order by 1, 2, 3")
                     .arg(table, key)
                     .arg(order));
    query.Open();
    QStringList rows;
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const TField& field = query.Fields(i);
            // A null reads "<null>", so it never compares equal to an empty text.
            values << field.FieldName() + "=" + (field.IsNull() ? "<null>" : field.AsString());
        }
        rows << values.join('\n');
    }
    query.Close();
    connection.Close();
    return rows;
}

QString CloseTest::OrderRows(schema::Database database, int order) {
    return QString("PEDIDOS=%1 ITENS=%2 ENTREGAR=%3")
        .arg(RowsOf(database, "PEDIDOS", order).size())
        .arg(RowsOf(database, "ITENS", order).size())
        .arg(RowsOf(database, "ENTREGAR", order).size());
}

// The work area is opened only when inactive, so a test that opened it itself keeps its open state
// and any prompts it caused; Locate makes 01.7 the current order, the one the close acts on.
bool CloseTest::Close() {
    if (!dm2_->PEDIDOS.Active())
        OpenWorkAreaOrders();
    dm2_->PEDIDOS.Locate("ESTACAO;NPEDIDO", {"01", 7});
    return CloseCurrentOrder(*dm_, *dm2_, reported_.Events());
}

// Started text and steps go into one list, in the order reported; each short-items report replaces
// the last. The handlers capture this, so the record must outlive the close that uses them.
CloseOrderEvents CloseRecord::Events() {
    CloseOrderEvents events;
    events.ShortItemsFound = [this](const QStringList& lines) { shortItems = lines; };
    events.ClosingStarted = [this](const QString& text) { steps << text; };
    events.ClosingStep = [this](const QString& step) { steps << step; };
    return events;
}

}  // namespace velkoran::testing
