#include "data/rules/work_area_items.h"

#include "data/modules/order_screen.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/batch_choice.h"
#include "data/rules/new_order.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/stock_movement.h"
#include "data/rules/work_area_state.h"
#include "platform/prompts.h"

#include <memory>

namespace velkoran {

namespace {

TField& Column(const TClientDataSet& dataSet, const char* name) {
    return dataSet.FieldByName(QLatin1String(name));
}

void ITENSBeforeInsert(TDM2& dm2, TClientDataSet& items) {
    OrderScreen& screen = TheOrderScreen();
    screen.SetHeaderChanged(true);
    int next = 1;
    if (!items.IsEmpty()) {
        ReopenItems(dm2, QStringLiteral("order by Estacao, NPedido, Ordem"));
        items.Last();
        next = Column(items, "ORDEM").AsInteger() + 1;
    }
    WorkArea().NextItemLine = next;
    if (!screen.OrderSearchShowing() && !screen.ItemEntryBusy() && !SplittingItem)
        screen.OpenProductEntry();
}

void ITENSAfterInsert(TDM2& dm2, TClientDataSet& items) {
    OrderScreen& screen = TheOrderScreen();
    screen.SetOrderChanged(true);
    if (screen.ProductEntryRefused()) {
        screen.RemoveBlankItems();
        return;
    }
    Column(items, "ESTACAO").SetValue(Column(dm2.PEDIDOS, "ESTACAO").Value());
    Column(items, "NPEDIDO").SetValue(Column(dm2.PEDIDOS, "NPEDIDO").Value());
    Column(items, "CODPROD").SetAsString(QStringLiteral("0000000000000"));
    Column(items, "NUMLOTEMEDICAM").SetAsString(QStringLiteral("."));
    Column(items, "ORDEM").SetAsInteger(WorkArea().NextItemLine);
    Column(items, "QDE").SetAsInteger(1);
    Column(items, "LABORATORIO").SetAsString(QStringLiteral("Almoxarifado"));
}

// The batches in stock of the item's product, for the stock panel.
void ITENSAfterScroll(TClientDataSet& items) {
    if (!TheOrderScreen().StockListShowing())
        return;
    TParams product;
    product.SetValue(QStringLiteral("CODIGO"), Column(items, "CODPROD").AsString());
    ReopenDetail(DM->EstLote,
                 "Select " + DesignedColumns("TDM", DM->SQLDS_EstLote) +
                     " from ESTLOTE where CODIGO = :CODIGO and SITUACAO = 'Estoque' order by "
                     "VALIDADE",
                 product);
}

// The reversal an item's delete causes is committed together with the delete: the movement
// waits in its transaction on the central database until the work area has deleted the item,
// and a delete that fails takes the reversal back, so the stock stays as it was and a retry
// reverses once.
class ItemDeleteReversal {
  public:
    // BeforeDelete: an item of a closed order has its stock movement; on the user's word it is
    // put back.
    void Begin(TDM2& dm2, TClientDataSet& items) {
        Abandon();
        const QString station = Column(items, "ESTACAO").AsString().left(30);
        const int order = Column(items, "NPEDIDO").AsInteger();
        const QString product = Column(items, "CODPROD").AsString().left(30);
        const QString batch = Column(items, "NUMLOTEMEDICAM").AsString();
        if (!OrderClosed(dm2.PEDIDOS) || Column(items, "DESCRICAO").AsString().isEmpty())
            return;
        TParams key;
        key.SetValue(QStringLiteral("ESTACAO"), station);
        key.SetValue(QStringLiteral("NPEDIDO"), order);
        key.SetValue(QStringLiteral("CODPROD"), product);
        key.SetValue(QStringLiteral("LOTE"), batch);
        const bool closedCopy = !IsNullValue(
            QueryValue(DM->SQLQuery1,
                       QStringLiteral("Select ESTACAO from ITENS where ESTACAO = :ESTACAO AND "
                                      "NPEDIDO = :NPEDIDO AND CODPROD = :CODPROD AND "
                                      "NUMLOTEMEDICAM = :LOTE"),
                       key));
        if (!closedCopy ||
            MessageDlg(QStringLiteral("Posso fazer o estorno deste item no estoque?"),
                       MsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        TSQLConnection& central = DM->SQLConnection1;
        own_ = !central.InTransaction();
        if (own_)
            central.StartTransaction();
        central_ = &central;
        try {
            EstornaItem(dm2, station, order, product, batch);
        } catch (...) {
            Abandon();
            throw;
        }
    }

    // AfterDelete: the item's delete goes to the work area, then the reversal is committed.
    void Finish(TClientDataSet& items) {
        try {
            ApplyAndRefresh(-1)(items);
        } catch (...) {
            Abandon();
            if (items.Active())
                items.CancelUpdates();
            throw;
        }
        if (central_ != nullptr && own_)
            central_->Commit();
        central_ = nullptr;
    }

  private:
    void Abandon() {
        if (central_ != nullptr && own_) {
            try {
                central_->Rollback();
            } catch (const std::exception&) {
                // The engine undoes a transaction it cannot end when the attachment goes.
            }
        }
        central_ = nullptr;
    }

    TSQLConnection* central_ = nullptr;
    bool own_ = false;
};

void ITENSAfterDelete(ItemDeleteReversal& reversal, TClientDataSet& items) {
    reversal.Finish(items);
    TheOrderScreen().RecalcOrderTotals();
}

}  // namespace

void ReopenItems(TDM2& dm2, const QString& orderBy) {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), Column(dm2.PEDIDOS, "ESTACAO").Value());
    key.SetValue(QStringLiteral("NPEDIDO"), Column(dm2.PEDIDOS, "NPEDIDO").Value());
    ReopenDetail(dm2.ITENS,
                 "Select " + DesignedColumns("TDM2", dm2.SQLDS_Itens) +
                     " from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO " + orderBy,
                 key);
}

void EstornaItem(TDM2& dm2, const QString& station, int order, const QString& product,
                 const QString& batch) {
    OrderScreen& screen = TheOrderScreen();
    screen.ShowReversalPanel(true);
    try {
        if (dm2.ITENS.Locate(QStringLiteral("ESTACAO;NPEDIDO;CODPROD;NUMLOTEMEDICAM"),
                             {station, order, product, batch}))
            PostStockMovement(*DM, dm2, QStringLiteral("Corrente"), QStringLiteral("Sim"));
    } catch (...) {
        screen.ShowReversalPanel(false);
        throw;
    }
    screen.ShowReversalPanel(false);
}

void BindWorkAreaItemRules(TDM2& dm2) {
    TClientDataSet& items = dm2.ITENS;
    items.BeforeInsert = [&dm2](TClientDataSet& ds) { ITENSBeforeInsert(dm2, ds); };
    items.AfterInsert = [&dm2](TClientDataSet& ds) { ITENSAfterInsert(dm2, ds); };
    items.AfterScroll = ITENSAfterScroll;
    const auto reversal = std::make_shared<ItemDeleteReversal>();
    items.BeforeDelete = [&dm2, reversal](TClientDataSet& ds) { reversal->Begin(dm2, ds); };
    items.AfterDelete = [reversal](TClientDataSet& ds) { ITENSAfterDelete(*reversal, ds); };
}

}  // namespace velkoran
