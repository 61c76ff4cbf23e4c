#include "ui/form1/open_order.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/new_order.h"
#include "data/rules/sql_helpers.h"
#include "framework/columns.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"

#include <QFrame>
#include <QLineEdit>
#include <QTableView>

namespace velkoran {

namespace {

constexpr int kDefaultOpenOrderLimit = 5;
const QRect kProductEntryGeometry{104, 85, 585, 176};

}  // namespace

int OpenOrderLimit(const QString& programFolder) {
    // The name is looked for as Windows does, so that the insert's own "qdemaxped.txt" is the
    // same file.
    const auto line =
        readFirstLine(findFileIgnoringCase(programFolder + QStringLiteral("QdeMaxPed.txt")));
    bool number = false;
    const int limit = line.value_or(QString()).toInt(&number);
    return number ? limit : kDefaultOpenOrderLimit;
}

void OpenNewOrder(TForm1& form) {
    TDM2& dm2 = *DM2;
    TClientDataSet& orders = dm2.PEDIDOS;
    const int limit = OpenOrderLimit(ProgramFolder());
    if (orders.RecordCount() > limit) {
        ShowMessage(QStringLiteral("Não é permitido manter mais que ") +
                    QString::number(limit + 1) +
                    QStringLiteral(" pedidos abertos. Para abrir um novo pedido será necessário "
                                   "fechar um ou mais dos pedidos que encontram-se abertos no "
                                   "momento."));
        return;
    }
    DM->EstLote.Close();
    form.stock.Painel_Estoque->hide();
    AppendNewOrder(orders);
    // The insert's guards refuse, or a step of its defaults fails, by cancelling the new row,
    // after showing why: the action ends there, and the order shown is left as it was.
    if (orders.State() != TDataSetState::dsInsert)
        return;

    SetFirstPaymentForm(orders);
    form.orderDate.SetDate(Column(orders, "DATAPEDIDO").AsDateTime().date());
    IgnoringErrors([&form, &dm2] {
        if (dm2.ITENS.IsEmpty())
            OpenProductEntry(form);
    });
}

void OpenProductEntry(TForm1& form) {
    if (DM2->PEDIDOS.FieldByName(QStringLiteral("SITENTREGA")).AsString().startsWith(u'M')) {
        ShowMessage(
            QStringLiteral("Este é um pedido de Fórmulas Manipuladas. Para abrir a venda "
                           "de produtos prontos, tecle <ALT><A> ou dê um clique no botão "
                           "\"Abrir Venda\"."));
        form.productEntry.Refused = true;
        return;
    }
    form.productEntry.Refused = false;
    form.productEntry.PainelPesqItem->setGeometry(kProductEntryGeometry);
    form.productEntry.PainelPesqItem->show();
    form.DisableOrderButtons();
    form.DisableOrderFields();
    form.order.DBGridItens->setEnabled(false);
    GuardedFocus(form.productEntry.EditCodProd);
}

}  // namespace velkoran
