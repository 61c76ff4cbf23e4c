#include "data/rules/order_totals.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_items.h"
#include "framework/columns.h"
#include "framework/shared_transaction.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

constexpr double kWholePercent = 100.0;

double Money(const TClientDataSet& dataSet, const char* name) {
    return Column(dataSet, name).AsFloat();
}

void SetMoney(const TClientDataSet& dataSet, const char* name, double value) {
    Column(dataSet, name).SetAsFloat(value);
}

double lastAcceptedItemDiscount = 0;

// The price of the item after the discount its component carries.
void SetComponentPrice(TClientDataSet& items) {
    const TClientDataSet& components = DM->COMPONEN;
    const QString description = Column(items, "DESCRICAO").AsString();
    ReopenComponentNamed(description);
    const double total = Money(items, "VALTOT");
    const double discount = Money(components, "DESCONTO");
    const bool discounted =
        Column(components, "COMPONENTE").AsString() == description && discount > 0;
    SetMoney(items, "PRECO_DESC", discounted ? total - total * discount / kWholePercent : total);
}

// The order's totals from its items' sums.
void SetOrderTotals(TClientDataSet& orders, double prices, double costs, double discounts) {
    IgnoringErrors([&] {
        orders.Edit();
        SetMoney(orders, "PRECOTOTAL", prices);
        SetMoney(orders, "CUSTO", costs);
        SetMoney(orders, "DESCONTO", discounts);
        // What the receipt charges as the total: the items' prices less their discounts.
        SetMoney(orders, "PRECOFINAL", prices - discounts);
        if (prices > 0)
            SetMoney(orders, "DESCPERC", kWholePercent * discounts / prices);
        orders.Post();
    });
}

// The current item's amounts from its quantity, each step on its own.
void RecalcItemLine(TClientDataSet& items) {
    IgnoringErrors([&items] {
        items.Edit();
        SetMoney(items, "VALTOT", Money(items, "VALUNIT") * Money(items, "QDE"));
        SetMoney(items, "CUSTOT", Money(items, "CUSTOUNITR") * Money(items, "QDE"));
        items.Post();
    });
    IgnoringErrors([&items] {
        items.Edit();
        SetMoney(items, "DESCDIN",
                 Money(items, "VALTOT") * Money(items, "DESCPERC") / kWholePercent);
        items.Post();
    });
    IgnoringErrors([&items] {
        items.Edit();
        SetMoney(items, "VALFINAL", Money(items, "VALTOT") - Money(items, "DESCDIN"));
        items.Post();
    });
}

}  // namespace

void ReopenComponentNamed(const QString& name) {
    TClientDataSet& components = DM->COMPONEN;
    components.Close();
    DM->SQLDS_Componen.SetCommandText(QStringLiteral("Select ") +
                                      DesignedColumns("TDM", DM->SQLDS_Componen) +
                                      QStringLiteral(" from COMPONEN where COMPONENTE = :NOME"));
    DM->SQLDS_Componen.Params.SetValue(QStringLiteral("NOME"), name);
    components.Open();
}

double LastAcceptedItemDiscount() {
    return lastAcceptedItemDiscount;
}

void CalcItemDiscount() {
    TClientDataSet& items = DM2->ITENS;
    if (Money(items, "DESCPERC") > kWholePercent)
        SetMoney(items, "DESCPERC", 0);
    const double maximum = Money(items, "DESCMAX");
    const double total = Money(items, "VALTOT");
    if (maximum < Money(items, "DESCPERC")) {
        ShowMessage(Column(items, "DESCRICAO").AsString() +
                    QStringLiteral("\rDesconto máximo permitido: ") +
                    QString::number(maximum, 'f', 2) + QStringLiteral("%"));
        SetMoney(items, "DESCPERC", maximum);
    }
    lastAcceptedItemDiscount = Money(items, "DESCPERC");
    const double discount = total * lastAcceptedItemDiscount / kWholePercent;
    SetMoney(items, "DESCDIN", discount);
    SetMoney(items, "VALFINAL", total - discount);
}

namespace {

// The posts of one recalculation share a transaction of the work area, and its product reads
// one of the central database: with forced writes, every transaction start writes the
// database's header page to disk, and a recalculation posts every amount of every item on its
// own. A commit that fails leaves the rows as they were stored before: they are read again, so
// that the screen and the next close show what the work area holds.
void PostedTogether(const std::function<void()>& recalc) {
    TSharedTransaction together(
        {&DM2->SQLConnection1, DM != nullptr ? &DM->SQLConnection1 : nullptr});
    recalc();
    try {
        together.Commit();
    } catch (const Exception&) {
        ShowStoredOrder(*DM2);
    }
}

void RecalcTotals() {
    TClientDataSet& items = DM2->ITENS;
    TClientDataSet& orders = DM2->PEDIDOS;
    // Without an order there is nothing to total; Edit would start one.
    if (!items.Active() || !orders.Active() || orders.IsEmpty())
        return;
    if (items.IsEmpty()) {
        IgnoringErrors([&orders] {
            orders.Edit();
            for (const char* column : {"PRECOTOTAL", "PRECOFINAL", "CUSTO", "DESCONTO", "DESCPERC"})
                SetMoney(orders, column, 0);
            orders.Post();
        });
        return;
    }
    RecalcItemLine(items);

    const TBookmark current = items.GetBookmark();
    double prices = 0;
    double costs = 0;
    double discounts = 0;
    items.First();
    while (!items.Eof()) {
        prices += Money(items, "VALTOT");
        costs += Money(items, "CUSTOT");
        discounts += Money(items, "DESCDIN");
        IgnoringErrors([&items] {
            items.Edit();
            SetComponentPrice(items);
            items.Post();
        });
        items.Next();
    }
    DM->COMPONEN.Close();
    IgnoringErrors([&items, current] { items.GotoBookmark(current); });

    SetOrderTotals(orders, prices, costs, discounts);
}

}  // namespace

void TotalPostedQuantity(TClientDataSet& items) {
    SetMoney(items, "VALTOT", Money(items, "VALUNIT") * Money(items, "QDE"));
    SetMoney(items, "CUSTOT", Money(items, "CUSTOUNITR") * Money(items, "QDE"));
    SetMoney(items, "DESCDIN", Money(items, "VALTOT") * Money(items, "DESCPERC") / kWholePercent);
    SetMoney(items, "VALFINAL", Money(items, "VALTOT") - Money(items, "DESCDIN"));
}

void TotalOrderWhereItemsStand(TClientDataSet& items, TClientDataSet& orders) {
    if (!orders.Active() || orders.IsEmpty())
        return;
    const int total = Column(items, "VALTOT").Index();
    const int cost = Column(items, "CUSTOT").Index();
    const int discount = Column(items, "DESCDIN").Index();
    double prices = 0;
    double costs = 0;
    double discounts = 0;
    for (int row = 0; row < items.RecordCount(); ++row) {
        prices += items.RowValue(row, total).toDouble();
        costs += items.RowValue(row, cost).toDouble();
        discounts += items.RowValue(row, discount).toDouble();
    }
    SetOrderTotals(orders, prices, costs, discounts);
}

void RecalcOrderTotals() {
    PostedTogether(RecalcTotals);
}

void RecalcEveryItem() {
    TClientDataSet& items = DM2->ITENS;
    if (!items.Active())
        return;
    PostedTogether([&items] {
        if (!items.IsEmpty()) {
            const TBookmark current = items.GetBookmark();
            for (int row = 1; row <= items.RecordCount(); ++row) {
                items.SetRecNo(row);
                RecalcItemLine(items);
            }
            IgnoringErrors([&items, current] { items.GotoBookmark(current); });
        }
        RecalcTotals();
    });
}

}  // namespace velkoran
