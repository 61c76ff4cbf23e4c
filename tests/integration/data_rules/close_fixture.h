#pragma once

#include "data/rules/close_order_click.h"
#include "data/seed/insert_statement.h"
#include "tests/integration/data_rules/rules_fixture.h"

#include <QStringList>
#include <functional>

namespace velkoran::testing {

// The order screen as the close sees it: every item has a valid batch and no movement yet
// unless the test says otherwise; what is shown is recorded.
class CloseView : public CloseOrderView {
  public:
    bool batchValid = true;
    bool hasMovement = false;
    QStringList shortItems;
    QStringList steps;

    // The movement look-up of the program itself, on the central database, when the test sets it.
    std::function<bool()> movementLookUp;

    bool FindItemStockMovement() override {
        return movementLookUp ? movementLookUp() : hasMovement;
    }
    bool ItemBatchValid() override { return batchValid; }
    void ShowInsufficientStock(const QStringList& lines) override { shortItems = lines; }
    void ShowWait(const QString& text) override { steps << text; }
    void ShowWaitStep(const QString& text) override { steps << text; }
};

// An order 01.7 of the work area with a value in every column, its items with their batches
// and delivery, and a delivery row of the same order in the central database.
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

    CloseView view_;
};

}  // namespace velkoran::testing
