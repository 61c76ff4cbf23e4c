/*
 * Lists the current item's stock batches: the batch query is rebuilt around the item's product
 * code and reopened, and the rows go to the stock panel or a message tells the clerk there are
 * none. ConsultStock first checks that the order holds an item, then disables BitBtn2 and runs the
 * listing; the stock panel's close handler enables it again.
 */
#include "ui/form1/product_batches.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "platform/prompts.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"

#include <QFrame>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

const QRect kStockPanelGeometry{5, 282, 784, 276};

}  // namespace

void ShowProductBatches(TForm1& form) {
    const TClientDataSet& items = DM2->ITENS;
    TClientDataSet& batches = DM->EstLote;
    // Closed before the command text and parameter change, so the reopen below runs the new query.
    batches.Close();
    // The product code is bound: it is the item's, but a quote in it must not end the text.
    DM->SQLDS_EstLote.SetCommandText(QStringLiteral(
        "Select DESCRICAO, LOTE, FORNECEDOR, CODIGO, SALDOPREVISTO, SALDOCORRENTE, UNIDADE, "
        "CODIGOEAN, FABRICANTE, VALIDADE, SITUACAO, DENSIDADE, FATORCORRECAO, LABORATORIO, "
        "CONTROLADA, PRECOCUSTO, PRECOVENDA, ESTOQUECUSTO, ESTOQUEVENDA from ESTLOTE where "
        "CODIGO = :CODIGO and SITUACAO <> 'Vencido' order by VALIDADE"));
    DM->SQLDS_EstLote.Params.SetValue(QStringLiteral("CODIGO"),
                                      items.FieldByName(QStringLiteral("CODPROD")).AsString());
    batches.Open();
    if (!batches.IsEmpty()) {
        form.stock.Painel_Estoque->setGeometry(kStockPanelGeometry);
        form.stock.Painel_Estoque->show();
        GuardedFocus(form.stock.DBGrid1);
        return;
    }
    ShowMessage(QStringLiteral("Não há nenhum lote de \r\"") +
                items.FieldByName(QStringLiteral("DESCRICAO")).AsString() +
                QStringLiteral("\"\r registrado na tabela de posição atual do estoque."));
    // The empty result is closed again, so no empty batch set stays open.
    batches.Close();
}

void ConsultStock(TForm1& form) {
    const TClientDataSet& items = DM2->ITENS;
    // An inactive item set and an empty one give the same words, told apart only by the number in
    // front.
    if (!items.Active()) {
        ShowMessage(QStringLiteral("(1) Ainda não foi incluido nenhum item neste pedido."));
    } else if (items.IsEmpty()) {
        ShowMessage(QStringLiteral("(2) Ainda não foi incluido nenhum item neste pedido."));
    } else {
        form.buttons.BitBtn2->setEnabled(false);
        ShowProductBatches(form);
    }
}

}  // namespace velkoran
