#pragma once

#include "data/rules/close_order_click.h"
#include "data/seed/insert_statement.h"
#include "tests/integration/data_rules/rules_fixture.h"

#include <QStringList>

namespace velkoran::testing {

// What the close reports, recorded: the short items it lists and the progress it shows.
struct CloseRecord {
    QStringList shortItems;
    QStringList steps;

    CloseOrderEvents Events();
};

// An order 01.7 of the work area with a value in every column, its items with their batches
// and delivery, and a delivery row of the same order in the central database. The amounts of
// the items and the totals of the order are those their quantities give, and every batch is
// valid and holds its item.
class CloseTest : public RulesTest {
  public:
    static constexpr int kItems = 3;

    // The order with these values over the full row.
    static schema::SeedRow WorkOrder(
        const std::vector<std::pair<const char*, QVariant>>& overrides = {});
    static std::vector<schema::SeedRow> OrderWithItems(
        const std::vector<std::pair<const char*, QVariant>>& overrides = {});

  protected:
    // Every column of the order's row (or its items, in key order) as text, one per line.
    QStringList RowsOf(schema::Database database, const char* table, int order = 7);
    // Rows of the order in the tables of one database: "PEDIDOS=1 ITENS=3 ENTREGAR=1".
    QString OrderRows(schema::Database database, int order = 7);
    int Movements() { return Count(schema::kCentral, "select count(*) from MOVEST"); }
    // Opens the work area on its order 01.7 with its items, and closes it.
    bool Close();

    CloseRecord reported_;
};

}  // namespace velkoran::testing
