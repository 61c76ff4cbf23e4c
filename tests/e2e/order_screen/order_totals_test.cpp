/*
 * End-to-end checks of the order-total and item-discount rules on work-area order 01.4. Items are
 * inserted straight into the interface database, Maria logs in so DM2 loads them, and then
 * RecalcOrderTotals or CalcItemDiscount runs on the DM2 datasets. The results are read back from
 * the current ITENS and PEDIDOS records through the Item and Order helpers.
 */
#include "data/rules/order_totals.h"
#include "data/modules/tdm2.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"

namespace velkoran::testing {
namespace {

class OrderTotalsTest : public LoginTest {
  protected:
    // Stores totals as price × quantity, cost × quantity and that value × percent / 100. For item
    // A (3.0, 2, cost 1.0, 10%) that gives VALTOT 6, CUSTOT 2 and DESCDIN 0.6.
    void AddItem(int line, const char* product, double price, double quantity, double cost,
                 double percent, double maximum) {
        UpdateInterface(
            "insert into ITENS (ESTACAO, NPEDIDO, CODPROD, NUMLOTEMEDICAM, "
            "DESCRICAO, ORDEM, VALUNIT, QDE, CUSTOUNITR, DESCPERC, DESCMAX, VALTOT, "
            "CUSTOT, DESCDIN) values ('01', 4, ?, 'L1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {product, QStringLiteral("PRODUTO ") + product, line, price, quantity, cost, percent,
             maximum, price * quantity, cost * quantity, price * quantity * percent / 100});
    }
    static double Item(const char* column) {
        return DM2->ITENS.FieldByName(QLatin1String(column)).AsFloat();
    }
    static double Order(const char* column) {
        return DM2->PEDIDOS.FieldByName(QLatin1String(column)).AsFloat();
    }
};

// The items' totals add up into the order as computed; the current item's discount is held to
// its maximum.
TEST_F(OrderTotalsTest, TheOrderAddsUpItsItems) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    // The first item's stored totals are stale: only the current item is recomputed.
    AddItem(1, "A", 3.0, 2.0, 1.0, 10.0, 50.0);
    UpdateInterface("update ITENS set VALTOT = 0, CUSTOT = 0 where DESCRICAO = ?", {"PRODUTO A"});
    AddItem(2, "B", 1.5, 3.0, 0.5, 0.0, 50.0);
    TypeLogin("maria", "1234");
    ASSERT_EQ(DM2->ITENS.RecordCount(), 2);
    // Makes item A, whose totals were zeroed, the current item, so the expected values show it was
    // recomputed.
    DM2->ITENS.First();

    RecalcOrderTotals();

    DM2->ITENS.First();
    EXPECT_DOUBLE_EQ(Item("VALTOT"), 6.0);
    EXPECT_DOUBLE_EQ(Item("DESCDIN"), 0.6);
    EXPECT_DOUBLE_EQ(Item("VALFINAL"), 5.4);
    // The order totals are 10.5 (A's 6 + B's 4.5), 3.5 (A's 2 + B's 1.5) and 0.6 (only A has a
    // discount). The final price is 10.5 − 0.6 = 9.9.
    EXPECT_DOUBLE_EQ(Order("PRECOTOTAL"), 10.5);
    EXPECT_DOUBLE_EQ(Order("CUSTO"), 3.5);
    EXPECT_DOUBLE_EQ(Order("DESCONTO"), 0.6);
    // What the receipt charges: the prices less the discounts.
    EXPECT_DOUBLE_EQ(Order("PRECOFINAL"), 9.9);
    // The work area keeps the percentage in its column's two decimals.
    EXPECT_NEAR(Order("DESCPERC"), 100 * 0.6 / 10.5, 0.005);
}

TEST_F(OrderTotalsTest, TheDiscountIsHeldToItsLimits) {
    const struct {
        double percent;
        double maximum;
        double kept;
        bool told;
    } cases[] = {{150.0, 200.0, 0.0, false}, {30.0, 12.5, 12.5, true}, {12.5, 12.5, 12.5, false}};
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    AddItem(1, "A", 8.0, 1.0, 1.0, 0.0, 0.0);
    TypeLogin("maria", "1234");
    TClientDataSet& items = DM2->ITENS;
    for (const auto& c : cases) {
        const qsizetype before = prompts_.texts().size();
        items.Edit();
        items.FieldByName("VALTOT").SetAsFloat(8.0);
        items.FieldByName("DESCPERC").SetAsFloat(c.percent);
        items.FieldByName("DESCMAX").SetAsFloat(c.maximum);

        CalcItemDiscount();

        EXPECT_DOUBLE_EQ(Item("DESCPERC"), c.kept) << c.percent;
        // At 12.5% of 8.0 the discount is 1.0 and the final value 7.0.
        EXPECT_DOUBLE_EQ(Item("DESCDIN"), 8.0 * c.kept / 100) << c.percent;
        EXPECT_DOUBLE_EQ(Item("VALFINAL"), 8.0 - 8.0 * c.kept / 100) << c.percent;
        EXPECT_EQ(
            prompts_.texts().mid(before),
            c.told ? QStringList{"PRODUTO A\rDesconto máximo permitido: 12.50%"} : QStringList{})
            << c.percent;
        // Cancelling undoes the edit, so each case starts from the stored item.
        items.Cancel();
    }
}

}  // namespace
}  // namespace velkoran::testing
