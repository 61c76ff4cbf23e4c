#include "data/rules/work_area_items.h"

#include "data/modules/order_screen.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/new_order.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/stock_movement.h"
#include "data/rules/work_area_state.h"
#include "platform/prompts.h"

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
    if (!screen.OrderSearchShowing() && !screen.ItemEntryBusy())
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

// An item of a closed order has its stock movement; on the user's word it is put back.
void ITENSBeforeDelete(TDM2& dm2, TClientDataSet& items) {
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
    const bool closedCopy = !IsNullValue(QueryValue(
        DM->SQLQuery1,
        QStringLiteral("Select ESTACAO from ITENS where ESTACAO = :ESTACAO AND NPEDIDO = :NPEDIDO "
                       "AND CODPROD = :CODPROD AND NUMLOTEMEDICAM = :LOTE"),
        key));
    if (closedCopy && MessageDlg(QStringLiteral("Posso fazer o estorno deste item no estoque?"),
                                 MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
        EstornaItem(dm2, station, order, product, batch);
}

void ITENSAfterDelete(TClientDataSet& items) {
    ApplyAndRefresh(-1)(items);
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
    items.BeforeDelete = [&dm2](TClientDataSet& ds) { ITENSBeforeDelete(dm2, ds); };
    items.AfterDelete = ITENSAfterDelete;
}

}  // namespace velkoran
