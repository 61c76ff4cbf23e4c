/*
 * Lets the user see every open order in the work areas and pull one into their own name. Show
 * saves the orders query's command text and parameters before replacing them with a list of all
 * orders. Close restores them and reopens the user's list on the order last current, so Show must
 * come before Close. TakeOver asks first, then runs the conditional update of TakeOverOrder and
 * reopens the list.
 */
#include "data/rules/open_orders.h"

#include "data/modules/tdm2.h"
#include "data/session/login_values.h"
#include "framework/columns.h"
#include "platform/prompts.h"

namespace velkoran {

bool TakeOverOrder(TSQLConnection& workArea, const QString& station, const QVariant& number,
                   const QVariant& shownSeller, const QString& seller) {
    TParams params;
    params.SetValue(QStringLiteral("VENDEDOR"), seller);
    params.SetValue(QStringLiteral("ESTACAO"), station);
    params.SetValue(QStringLiteral("NPEDIDO"), number);
    params.SetValue(QStringLiteral("MOSTRADO"), shownSeller);
    // The update succeeds only while VENDEDOR still equals the seller shown. "is not distinct
    // from" also matches when both are NULL, so an order without a seller can be taken. Zero rows
    // changed means another station got there first.
    return workArea.Execute(QStringLiteral("update PEDIDOS set VENDEDOR = :VENDEDOR where "
                                           "ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO and "
                                           "VENDEDOR is not distinct from :MOSTRADO"),
                            params) > 0;
}

void OpenOrdersList::Show(const QString& columns) {
    TSQLDataSet& sql = dm2_.SQLDS_Pedidos;
    savedCommandText_ = sql.CommandText();
    savedParams_ = sql.Params;
    dm2_.PEDIDOS.Close();
    ReopenDetail(dm2_.PEDIDOS,
                 QStringLiteral("Select ") + columns +
                     QStringLiteral(" from Pedidos order by VENDEDOR, DATAPEDIDO, HORAPEDIDO"),
                 {});
}

bool OpenOrdersList::TakeOver() {
    TClientDataSet& orders = dm2_.PEDIDOS;
    // A closed or empty list has nothing to take.
    if (!orders.Active() || orders.IsEmpty())
        return false;
    const QString station = Column(orders, "ESTACAO").AsString();
    const QVariant number = Column(orders, "NPEDIDO").Value();
    const QVariant shownSeller = Column(orders, "VENDEDOR").Value();
    const QString shown = station + QStringLiteral(".") + number.toString();
    if (MessageDlg(QStringLiteral("Trazer o pedido ") + shown + QStringLiteral(" de ") +
                       shownSeller.toString() + QStringLiteral(" para a sua área de trabalho?"),
                   MsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    bool taken = false;
    try {
        taken = TakeOverOrder(dm2_.SQLConnection1, station, number, shownSeller, CurrentUserName);
    } catch (const Exception& error) {
        // Another station changing the order at this very moment ends here too.
        ShowMessage(QStringLiteral("O pedido ") + shown +
                    QStringLiteral(" não pôde ser trazido: ") + error.Message());
        // After a database error the list is not reopened.
        return false;
    }
    if (!taken) {
        ShowMessage(QStringLiteral("O pedido ") + shown +
                    QStringLiteral(" não foi trazido: outro atendente já o levou para a sua "
                                   "área de trabalho."));
    }
    // The list is reopened whether or not the order was taken, so it shows the seller now stored,
    // and the cursor goes back to the same order.
    orders.Close();
    orders.Open();
    orders.Locate(QStringLiteral("ESTACAO;NPEDIDO"), {station, number});
    return taken;
}

void OpenOrdersList::Close() {
    TClientDataSet& orders = dm2_.PEDIDOS;
    QString station;
    QVariant number;
    if (orders.Active() && !orders.IsEmpty()) {
        // The station is cut to its first two characters for the search after the reopen. Without
        // a current order nothing is located.
        station = Column(orders, "ESTACAO").AsString().left(2);
        number = Column(orders, "NPEDIDO").Value();
    }
    dm2_.SQLQuery1.Close();
    orders.Close();
    ReopenDetail(orders, savedCommandText_, savedParams_);
    if (!number.isNull())
        orders.Locate(QStringLiteral("ESTACAO;NPEDIDO"), {station, number});
}

}  // namespace velkoran
