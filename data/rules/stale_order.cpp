/*
 * Checks, before the shown order is changed or closed, that the work area still stores what the
 * screen read. It compares the order's VETF and TIPOPEDIDO and the item lines with their product,
 * batch and quantity. The stored items come sorted by ORDEM from SQL and the shown ones are sorted
 * the same way, so the two vectors compare element by element. On a difference the clerk is told,
 * and the shown datasets drop their pending changes and read again.
 */
#include "data/rules/stale_order.h"

#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "framework/columns.h"
#include "platform/prompts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velkoran {

namespace {

// QDE keeps 8 decimals in the work area.
constexpr double kQuantityPrecision = 0.5e-8;

struct StoredItem {
    int line = 0;
    QString product;
    QString batch;
    double quantity = 0;

    bool operator==(const StoredItem& other) const {
        // Quantities count as equal within half the eighth decimal, so the float rounding of an
        // 8-decimal QDE is not taken for a change.
        return line == other.line && product == other.product && batch == other.batch &&
               std::abs(quantity - other.quantity) < kQuantityPrecision;
    }
};

std::vector<StoredItem> ItemsStored(TDM2& dm2, const TParams& key) {
    TSQLQuery& query = dm2.SQLQuery1;
    query.Close();
    query.SetSQL(
        QStringLiteral("select ORDEM, CODPROD, NUMLOTEMEDICAM, QDE from ITENS where "
                       "ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO order by ORDEM"));
    query.Params = key;
    query.Open();
    std::vector<StoredItem> items;
    for (query.First(); !query.Eof(); query.Next())
        items.push_back({Column(query, "ORDEM").AsInteger(), Column(query, "CODPROD").AsString(),
                         Column(query, "NUMLOTEMEDICAM").AsString(),
                         Column(query, "QDE").AsFloat()});
    query.Close();
    return items;
}

// An inactive or empty dataset gives no items, which equals an order with no stored items.
std::vector<StoredItem> ItemsShown(TClientDataSet& items) {
    std::vector<StoredItem> shown;
    if (!items.Active() || items.IsEmpty())
        return shown;
    const TBookmark current = items.GetBookmark();
    for (items.First(); !items.Eof(); items.Next())
        shown.push_back({Column(items, "ORDEM").AsInteger(), Column(items, "CODPROD").AsString(),
                         Column(items, "NUMLOTEMEDICAM").AsString(),
                         Column(items, "QDE").AsFloat()});
    // The cursor is put back where the clerk left it; a bookmark that cannot be reached is passed
    // over.
    IgnoringErrors([&items, current] { items.GotoBookmark(current); });
    // Sorting by line matches the ORDER BY ORDEM of the stored query, whatever order the dataset
    // shows.
    std::sort(shown.begin(), shown.end(),
              [](const StoredItem& a, const StoredItem& b) { return a.line < b.line; });
    return shown;
}

// VETF and TIPOPEDIDO are joined with "|" in SQL and compared with the same join of the shown
// order. For example, VETF "T" and an empty type give "T|". A missing row gives NULL and so counts
// as changed.
bool SameOrder(TDM2& dm2, const TParams& key) {
    const QVariant flags =
        QueryValue(dm2.SQLQuery1,
                   QStringLiteral("select coalesce(VETF, '') || '|' || coalesce(TIPOPEDIDO, '') "
                                  "from PEDIDOS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
                   key);
    const TClientDataSet& order = dm2.PEDIDOS;
    return !IsNullValue(flags) && flags.toString() == Column(order, "VETF").AsString() +
                                                          QLatin1Char('|') +
                                                          Column(order, "TIPOPEDIDO").AsString();
}

// The items are read again before the order. Each dataset's pending changes are cancelled first so
// that Refresh shows the stored rows, and a closed dataset is skipped.
void ReadAgain(TDM2& dm2) {
    for (TClientDataSet* shown : {&dm2.ITENS, &dm2.PEDIDOS}) {
        IgnoringErrors([shown] {
            if (!shown->Active())
                return;
            shown->CancelUpdates();
            shown->Refresh();
        });
    }
}

}  // namespace

bool OrderShownAsStored(TDM2& dm2, const QString& station, const QString& number) {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), station);
    key.SetValue(QStringLiteral("NPEDIDO"), number);
    // The item queries run only when the order's own flags still match.
    if (SameOrder(dm2, key) && ItemsStored(dm2, key) == ItemsShown(dm2.ITENS))
        return true;
    ShowMessage(QStringLiteral("O pedido ") + station + QStringLiteral(".") + number +
                QStringLiteral(" foi fechado ou alterado em outra cópia do programa nesta "
                               "estação depois que esta o leu, e não foi fechado aqui. A tela "
                               "mostra agora o que está gravado; confira o pedido antes de "
                               "alterá-lo ou fechá-lo."));
    ReadAgain(dm2);
    return false;
}

}  // namespace velkoran
