#include "data/rules/batch_choice.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/new_order.h"
#include "data/rules/order_totals.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/stock_movement.h"
#include "framework/columns.h"
#include "framework/module_helpers.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"

#include <map>
#include <tuple>

namespace velkoran {

QString ExcludedBatch;
bool SplittingItem = false;

namespace {

constexpr int kExcludedBatchWidth = 50;
constexpr int kRemainderDescriptionWidth = 100;

// A batch as ESTLOTE keys it within one product.
using BatchKey = std::tuple<QString, QString, QString>;  // LOTE, FORNECEDOR, LABORATORIO

BatchKey KeyOfRow(const TClientDataSet& batches) {
    return {Column(batches, "LOTE").AsString(), Column(batches, "FORNECEDOR").AsString(),
            Column(batches, "LABORATORIO").AsString()};
}

// What the other rows of the item's order take from each batch of its product.
std::map<BatchKey, double> HeldByOtherRows(TDM2& dm2) {
    const TClientDataSet& items = dm2.ITENS;
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), Column(items, "ESTACAO").Value());
    key.SetValue(QStringLiteral("NPEDIDO"), Column(items, "NPEDIDO").Value());
    key.SetValue(QStringLiteral("CODPROD"), Column(items, "CODPROD").AsString());
    key.SetValue(QStringLiteral("ORDEM"), Column(items, "ORDEM").AsInteger());
    TSQLQuery& query = dm2.SQLQuery1;
    query.Close();
    query.SetSQL(QStringLiteral(
        "select NUMLOTEMEDICAM, FABRICANTE, LABORATORIO, sum(QDE) from ITENS where ESTACAO = "
        ":ESTACAO and NPEDIDO = :NPEDIDO and CODPROD = :CODPROD and ORDEM <> :ORDEM group by "
        "NUMLOTEMEDICAM, FABRICANTE, LABORATORIO"));
    query.Params = key;
    query.Open();
    std::map<BatchKey, double> held;
    for (query.First(); !query.Eof(); query.Next()) {
        held[{query.Fields(0).AsString(), query.Fields(1).AsString(), query.Fields(2).AsString()}] =
            query.Fields(3).AsFloat();
    }
    query.Close();
    return held;
}

// The current balance of the current batch row that this item may still take.
double Available(const TClientDataSet& batches, const std::map<BatchKey, double>& held) {
    const auto found = held.find(KeyOfRow(batches));
    return Column(batches, "SALDOCORRENTE").AsFloat() - (found == held.end() ? 0.0 : found->second);
}

// A batch whose validity is not after today has expired (an empty validity too).
bool Expired(const TClientDataSet& batches) {
    const TField& validity = Column(batches, "VALIDADE");
    return validity.IsNull() || validity.AsDateTime().date() <= Today();
}

bool MarkedExpired(const TClientDataSet& batches) {
    return Column(batches, "SITUACAO").AsString() == QLatin1String("Vencido");
}

QString BatchColumns(TDM& dm) {
    return DesignedColumns("TDM", dm.SQLDS_EstLote);
}

// The batch the item names, tested itself: valid, not marked expired, and holding the
// item's quantity besides what the order's other rows take from it. The batch list stays
// open on it.
bool NamedBatchHolds(TDM& dm, const TClientDataSet& items, const std::map<BatchKey, double>& held) {
    TParams key;
    key.SetValue(QStringLiteral("CODIGO"), Column(items, "CODPROD").AsString());
    key.SetValue(QStringLiteral("FORNECEDOR"), Column(items, "FABRICANTE").AsString());
    key.SetValue(QStringLiteral("LOTE"), Column(items, "NUMLOTEMEDICAM").AsString());
    key.SetValue(QStringLiteral("LABORATORIO"), Column(items, "LABORATORIO").AsString());
    ReopenDetail(dm.EstLote,
                 QStringLiteral("Select ") + BatchColumns(dm) +
                     QStringLiteral(" from ESTLOTE where CODIGO = :CODIGO and FORNECEDOR = "
                                    ":FORNECEDOR and LOTE = :LOTE and LABORATORIO = "
                                    ":LABORATORIO order by VALIDADE"),
                 key);
    const TClientDataSet& batch = dm.EstLote;
    return !batch.IsEmpty() && !Expired(batch) && !MarkedExpired(batch) &&
           Available(batch, held) >= Column(items, "QDE").AsFloat();
}

void OpenCandidateBatches(TDM& dm, const TClientDataSet& items) {
    TParams key;
    key.SetValue(QStringLiteral("CODIGO"), Column(items, "CODPROD").AsString());
    key.SetValue(QStringLiteral("LABORATORIO"), Column(items, "LABORATORIO").AsString());
    QString excluded;
    if (!ExcludedBatch.isEmpty()) {
        excluded = QStringLiteral(" and LOTE <> :EXCLUIDO");
        key.SetValue(QStringLiteral("EXCLUIDO"), ExcludedBatch);
    }
    ReopenDetail(dm.EstLote,
                 QStringLiteral("Select ") + BatchColumns(dm) +
                     QStringLiteral(" from ESTLOTE where (SALDOCORRENTE > 0) AND CODIGO = "
                                    ":CODIGO and LABORATORIO = :LABORATORIO") +
                     excluded + QStringLiteral(" order by VALIDADE"),
                 key);
}

void MarkExpired(TClientDataSet& batches) {
    batches.Edit();
    Column(batches, "SITUACAO").SetAsString(QStringLiteral("Vencido"));
    batches.Post();
}

// The item takes the batch of the current batch row.
void TakeBatch(TClientDataSet& items, const TClientDataSet& batches) {
    Column(items, "FABRICANTE").SetValue(Column(batches, "FORNECEDOR").Value());
    Column(items, "NUMLOTEMEDICAM").SetValue(Column(batches, "LOTE").Value());
    Column(items, "LABORATORIO").SetValue(Column(batches, "LABORATORIO").Value());
    Column(items, "DATAPROXPED").SetValue(Column(batches, "VALIDADE").Value());
}

// The line amounts of the item for its quantity, as the item arithmetic computes them, so
// that the two rows of a split together charge what the one row did.
void SetLineAmounts(TClientDataSet& items) {
    const double quantity = Column(items, "QDE").AsFloat();
    const double total = Column(items, "VALUNIT").AsFloat() * quantity;
    const double discount = total * Column(items, "DESCPERC").AsFloat() / 100;
    Column(items, "VALTOT").SetAsFloat(total);
    Column(items, "CUSTOT").SetAsFloat(Column(items, "CUSTOUNITR").AsFloat() * quantity);
    Column(items, "DESCDIN").SetAsFloat(discount);
    Column(items, "VALFINAL").SetAsFloat(total - discount);
}

// What the remainder row of a split takes over from the split item.
struct SplitItem {
    QString code;
    QString description;
    // The rest is counted as the item is: in the product's unit.
    QString unit;
    QVariant price, cost, discount, maxDiscount, group, controlled;
};

SplitItem SplitItemOf(const TClientDataSet& items) {
    return {Column(items, "CODPROD").AsString(), Column(items, "DESCRICAO").AsString(),
            Column(items, "UNIDADE").AsString(), Column(items, "VALUNIT").Value(),
            Column(items, "CUSTOUNITR").Value(), Column(items, "DESCPERC").Value(),
            Column(items, "DESCMAX").Value(),    Column(items, "GRUPO").Value(),
            Column(items, "CONTROLADA").Value()};
}

void ShowShortBatch(const SplitItem& item, const QString& namedBatch) {
    ShowMessage(item.description.toUpper() + QStringLiteral("\r\r") +
                QStringLiteral("A quantidade do lote selecionado é insuficiente para este "
                               "pedido.") +
                QStringLiteral("\r\r") + QStringLiteral("PROCEDIMENTO: ") + QStringLiteral("\r") +
                QStringLiteral("  - O sistema utilizará restante do lote \"") + namedBatch +
                QStringLiteral("\" e tentará") + QStringLiteral("\r") +
                QStringLiteral("     incluir outro lote para completar a solicitação."));
}

// The item takes what the batch has left for it; a new row asks for the rest.
void Split(TDM2& dm2, const TClientDataSet& batches, double available, const SplitItem& item) {
    TClientDataSet& items = dm2.ITENS;
    const double rest = Column(items, "QDE").AsFloat() - available;
    ShowShortBatch(item, Column(items, "NUMLOTEMEDICAM").AsString());
    const QString location = Column(batches, "LABORATORIO").AsString();
    items.Edit();
    TakeBatch(items, batches);
    Column(items, "QDE").SetAsFloat(available);
    SetLineAmounts(items);
    ExcludedBatch = Column(batches, "LOTE").AsString().left(kExcludedBatchWidth);
    items.Post();

    SplittingItem = true;
    try {
        items.Append();
    } catch (...) {
        SplittingItem = false;
        throw;
    }
    SplittingItem = false;
    Column(items, "CODPROD").SetAsString(item.code);
    Column(items, "DESCRICAO").SetAsString(item.description.left(kRemainderDescriptionWidth));
    Column(items, "QDE").SetAsFloat(rest);
    Column(items, "UNIDADE").SetAsString(item.unit);
    Column(items, "VALUNIT").SetValue(item.price);
    Column(items, "CUSTOUNITR").SetValue(item.cost);
    Column(items, "DESCPERC").SetValue(item.discount);
    Column(items, "DESCMAX").SetValue(item.maxDiscount);
    Column(items, "GRUPO").SetValue(item.group);
    Column(items, "CONTROLADA").SetValue(item.controlled);
    Column(items, "LABORATORIO").SetAsString(location);
    SetLineAmounts(items);
    items.Post();
    // The order was totalled with the item's first row cut down; its rows now add up to the
    // item again.
    TotalOrderWhereItemsStand(items, dm2.PEDIDOS);
}

bool ClosedOrderOrRestocking(const TClientDataSet& orders) {
    return OrderClosed(orders) && OrderOrRestocking(orders);
}

bool NamesBatch(const TClientDataSet& items) {
    return !Column(items, "FABRICANTE").AsString().isEmpty() &&
           Column(items, "NUMLOTEMEDICAM").AsString() != QLatin1String(".") &&
           !Column(items, "LABORATORIO").AsString().isEmpty();
}

// Walks the candidate batches by validity; true once the item has its batch or has split.
bool ChooseBatch(TDM& dm, TDM2& dm2, const std::map<BatchKey, double>& held) {
    TClientDataSet& items = dm2.ITENS;
    TClientDataSet& batches = dm.EstLote;
    const bool named = NamesBatch(items);
    const SplitItem item = SplitItemOf(items);
    for (batches.First(); !batches.Eof(); batches.Next()) {
        if (Expired(batches)) {
            if (!MarkedExpired(batches))
                MarkExpired(batches);
            continue;
        }
        const double available = Available(batches, held);
        if (MarkedExpired(batches) || available <= 0)
            continue;
        if (named && available < Column(items, "QDE").AsFloat()) {
            Split(dm2, batches, available, item);
            return true;
        }
        ExcludedBatch.clear();
        items.Edit();
        TakeBatch(items, batches);
        items.Post();
        return true;
    }
    return false;
}

}  // namespace

bool Lote_Valido(TDM& dm, TDM2& dm2) {
    const TClientDataSet& items = dm2.ITENS;
    // The items a close gave their batches keep them; an item added to the order since names
    // none yet, and takes one as the items of an open order do.
    if (ClosedOrderOrRestocking(dm2.PEDIDOS) && NamesBatch(items))
        return true;
    if (Column(items, "DESCRICAO").AsString().isEmpty())
        return true;
    const std::map<BatchKey, double> held = HeldByOtherRows(dm2);
    if (NamesBatch(items) && NamedBatchHolds(dm, items, held))
        return true;
    OpenCandidateBatches(dm, items);
    bool valid = false;
    try {
        valid = ChooseBatch(dm, dm2, held);
    } catch (...) {
        dm.EstLote.Close();
        throw;
    }
    dm.EstLote.Close();
    return valid;
}

bool CopyBatchIntoItem(TDM& dm, TDM2& dm2) {
    TClientDataSet& item = dm2.ITENS;
    TClientDataSet& batch = dm.EstLote;
    // The stock of a closed order's item was taken from its batch: another batch would take it
    // again and leave the first one short. Deleting the item offers to put it back.
    const BatchKey chosen = KeyOfRow(batch);
    const BatchKey named{Column(item, "NUMLOTEMEDICAM").AsString(),
                         Column(item, "FABRICANTE").AsString(),
                         Column(item, "LABORATORIO").AsString()};
    if (chosen != named && OrderClosed(dm2.PEDIDOS) && FindItemStockMovement(dm, dm2)) {
        ShowMessage(QStringLiteral("O estoque deste item já foi baixado do lote ") +
                    std::get<0>(named) +
                    QStringLiteral(". Para usar outro lote, exclua o item e inclua-o novamente."));
        return false;
    }
    try {
        item.Edit();
    } catch (const Exception&) {
        // Already being edited, or nothing to edit: the copy below tells.
    }
    const auto copy = [&](const char* to, const char* from) {
        item.FieldByName(QLatin1String(to))
            .SetValue(batch.FieldByName(QLatin1String(from)).Value());
    };
    copy("FABRICANTE", "FORNECEDOR");
    copy("NUMLOTEMEDICAM", "LOTE");
    copy("LABORATORIO", "LABORATORIO");
    return true;
}

}  // namespace velkoran
