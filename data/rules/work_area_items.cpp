#include "data/rules/work_area_items.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/batch_choice.h"
#include "data/rules/item_checks.h"
#include "data/rules/new_order.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/order_totals.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/stock_movement.h"
#include "data/rules/work_area_state.h"
#include "framework/columns.h"
#include "platform/prompts.h"

#include <memory>
#include <utility>

namespace velkoran {

namespace {

void ITENSBeforeInsert(TDM2& dm2, TClientDataSet& items) {
    WorkArea().HeaderChanged = true;
    int next = 1;
    if (!items.IsEmpty()) {
        ReopenItems(dm2, QStringLiteral("order by Estacao, NPedido, Ordem"));
        items.Last();
        next = Column(items, "ORDEM").AsInteger() + 1;
    }
    WorkArea().NextItemLine = next;
    // The half of a split item knows its product already.
    if (SplittingItem)
        return;
    const ClerkActivity clerk = CurrentClerkActivity();
    if (!clerk.SearchingOrders && !clerk.ChoosingItem)
        Notify(OrderEntryListeners().NewItemNeedsProduct);
}

void ITENSAfterInsert(TDM2& dm2, TClientDataSet& items) {
    WorkArea().OrderChanged = true;
    if (CurrentClerkActivity().ProductRefused) {
        RemoveBlankItems();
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
    if (!CurrentClerkActivity().ViewingStock)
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
    RecalcOrderTotals();
}

TParams OrderKeyOf(const TClientDataSet& rows) {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), Column(rows, "ESTACAO").AsString());
    key.SetValue(QStringLiteral("NPEDIDO"), Column(rows, "NPEDIDO").AsInteger());
    return key;
}

bool SameOrder(const TParams& a, const TParams& b) {
    return a.Value(QStringLiteral("ESTACAO")) == b.Value(QStringLiteral("ESTACAO")) &&
           a.Value(QStringLiteral("NPEDIDO")).toInt() == b.Value(QStringLiteral("NPEDIDO")).toInt();
}

// The order the items belong to, when it is the current one and still waits to be saved: a
// new order being started, or one whose save failed. Its own post handlers apply it.
void SaveWaitingOrder(TClientDataSet& orders, const TParams& itemsOrder) {
    if (!orders.Active() || orders.IsEmpty() || !SameOrder(OrderKeyOf(orders), itemsOrder))
        return;
    if (orders.State() == TDataSetState::dsInsert) {
        orders.Post();
    } else if (orders.ChangeCount() > 0) {
        orders.ApplyUpdates(-1);
        orders.Refresh();
    }
}

bool OrderInWorkArea(TDM2& dm2, const TParams& key) {
    return QueryValue(dm2.SQLQuery1,
                      QStringLiteral("select count(*) from PEDIDOS where ESTACAO = :ESTACAO and "
                                     "NPEDIDO = :NPEDIDO"),
                      key)
               .toInt() > 0;
}

// A quantity posted by a road that never leaves its column (a new item, a move to another
// row, the grid entered again) skipped the column's checks: one the order cannot keep is
// refused all the same, and the item's and the order's totals follow the one posted.
void TotalsFollowPostedQuantities(TDM2& dm2) {
    TClientDataSet& items = dm2.ITENS;
    const auto changed = std::make_shared<bool>(false);
    items.BeforePost = [changed](TClientDataSet& ds) {
        const TField& quantity = Column(ds, "QDE");
        const auto typed = [&] {
            return ds.State() == TDataSetState::dsEdit &&
                   quantity.AsFloat() != quantity.OldValue().toDouble();
        };
        if (typed())
            RefuseUnstorableQuantity(ds);
        *changed = typed();
        if (*changed)
            TotalPostedQuantity(ds);
    };
    const TClientDataSet::TNotifyEvent applied = items.AfterPost;
    items.AfterPost = [&dm2, changed, applied](TClientDataSet& ds) {
        if (applied)
            applied(ds);
        if (std::exchange(*changed, false))
            TotalOrderWhereItemsStand(ds, dm2.PEDIDOS);
    };
}

// An item the work area does not take (another copy changed or removed it since it was read,
// the engine refused a value) is never taken in silence, whatever the post that sent it does
// with the error: the clerk is told, with the engine's words. The change stays pending, so
// that a close finds the order shown is not the one stored and refuses it.
void ApplyItemChanges(TClientDataSet& items) {
    const QString description = Text(items, "DESCRICAO");
    try {
        items.ApplyUpdates(-1);
    } catch (const EDatabaseError& error) {
        ShowMessage(QStringLiteral("O item \"") + description +
                    QStringLiteral("\" não foi gravado: ") + error.Message() +
                    QStringLiteral("\rConfira o pedido: outra cópia do programa pode tê-lo "
                                   "alterado."));
        throw;
    }
}

}  // namespace

void ApplyItems(TDM2& dm2, TClientDataSet& items) {
    if (items.ChangeCount() == 0 || items.IsEmpty()) {
        ApplyAndRefresh(-1)(items);
        return;
    }
    const TParams key = OrderKeyOf(items);
    TSQLConnection& workArea = dm2.SQLConnection1;
    const bool own = !workArea.JoinTransaction();
    if (own)
        workArea.StartTransaction();
    // Once the order is there, what went in stays: the order alone is whole, and the items
    // that failed stay pending for the next apply.
    bool orderThere = false;
    try {
        SaveWaitingOrder(dm2.PEDIDOS, key);
        orderThere = OrderInWorkArea(dm2, key);
        if (!orderThere) {
            throw EDatabaseError(QStringLiteral("Os itens do pedido ") +
                                 key.Value(QStringLiteral("ESTACAO")).toString() +
                                 QStringLiteral(".") +
                                 key.Value(QStringLiteral("NPEDIDO")).toString() +
                                 QStringLiteral(" não foram gravados porque o pedido não está "
                                                "gravado na área de trabalho."));
        }
        ApplyItemChanges(items);
    } catch (...) {
        if (own && orderThere) {
            try {
                workArea.Commit();
            } catch (const Exception&) {
                RollbackQuietly(workArea);
            }
        } else if (own) {
            RollbackQuietly(workArea);
        }
        throw;
    }
    if (own)
        workArea.Commit();
    items.Refresh();
}

void ShowStoredOrder(TDM2& dm2) {
    for (TClientDataSet* stored : {&dm2.ITENS, &dm2.PEDIDOS}) {
        IgnoringErrors([stored] {
            if (stored->Active()) {
                stored->CancelUpdates();
                stored->Refresh();
            }
        });
    }
}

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
    const OrderEntryEvents& listeners = OrderEntryListeners();
    Notify(listeners.StockReversal, true);
    try {
        if (dm2.ITENS.Locate(QStringLiteral("ESTACAO;NPEDIDO;CODPROD;NUMLOTEMEDICAM"),
                             {station, order, product, batch}))
            PostStockMovement(*DM, dm2, QStringLiteral("Corrente"), QStringLiteral("Sim"));
    } catch (...) {
        Notify(listeners.StockReversal, false);
        throw;
    }
    Notify(listeners.StockReversal, false);
}

void BindWorkAreaItemRules(TDM2& dm2) {
    TClientDataSet& items = dm2.ITENS;
    TotalsFollowPostedQuantities(dm2);
    items.BeforeInsert = [&dm2](TClientDataSet& ds) { ITENSBeforeInsert(dm2, ds); };
    items.AfterInsert = [&dm2](TClientDataSet& ds) { ITENSAfterInsert(dm2, ds); };
    items.AfterScroll = ITENSAfterScroll;
    const auto reversal = std::make_shared<ItemDeleteReversal>();
    items.BeforeDelete = [&dm2, reversal](TClientDataSet& ds) { reversal->Begin(dm2, ds); };
    items.AfterDelete = [reversal](TClientDataSet& ds) { ITENSAfterDelete(*reversal, ds); };
}

}  // namespace velkoran
