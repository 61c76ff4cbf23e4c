/*
 * Prepares a new row of the work area's orders in two stages around the dataset's insert.
 * AppendNewOrder raises OpeningOrder only for the length of its Append. NewOrderGuards runs before
 * the row exists: it aborts any insert without that flag, checks the open-order limit and whether
 * the current order is still unprinted, and records a refusal in the work-area state.
 * NewOrderDefaults then cancels the started row on a recorded refusal, or fills in the defaults,
 * the station's next order number, the first payment form and the cashier. The work-area flags are
 * the only link between the two stages.
 */
#include "data/rules/new_order.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm4.h"
#include "data/modules/tdm5.h"
#include "data/rules/central_rules.h"
#include "data/rules/order_cashier.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/order_number.h"
#include "data/rules/previous_order_file.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_state.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "framework/columns.h"
#include "platform/clock.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/text_file.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace velkoran {

namespace {

constexpr qsizetype kLimitWidth = 8;
// The limit a missing file gives to the insert that creates it; the file itself says 1000.
constexpr int kFirstLimit = 3;
constexpr qsizetype kSellerWidth = 20;

// Only the first eight characters of the file's first line are converted. A missing file is
// created here, so kFirstLimit holds only for the call that creates it.
int OpenOrderLimit() {
    const QString path = ProgramFolder() + QStringLiteral("qdemaxped.txt");
    if (!QFileInfo::exists(path)) {
        writeLines(path, {QStringLiteral("1000")});
        return kFirstLimit;
    }
    return StrToInt(readFirstLine(path).value_or(QString()).left(kLimitWidth));
}

// The login is looked for among the sellers; the one found receives the order and is
// remembered for the next.
void CheckSeller(TDM2& dm2, TClientDataSet& orders, const QString& upperLogin) {
    // The login is cut to twenty characters and compared with each seller in upper case. The loop
    // does not stop at a match, so with several matches the last one is what the order and Padrao
    // keep.
    const QString login = upperLogin.left(kSellerWidth);
    TClientDataSet& sellers = DM5->TabVend;
    // The seller table is left open or closed as it was found.
    const bool wasOpen = sellers.Active();
    if (!wasOpen)
        sellers.Open();
    for (sellers.First(); !sellers.Eof(); sellers.Next()) {
        const QString seller = Column(sellers, "VENDEDOR").AsString();
        if (AnsiUpperCase(seller) != login)
            continue;
        // The found seller goes into the defaults row too, because CopyDefaults later copies that
        // row's RECEBIDOPOR into the order; without it the copy would overwrite the seller just
        // found.
        dm2.Padrao.Edit();
        Column(dm2.Padrao, "RECEBIDOPOR").SetAsString(seller);
        dm2.Padrao.Post();
        WorkArea().RememberedSeller = seller;
        Column(orders, "RECEBIDOPOR").SetAsString(seller);
    }
    if (!wasOpen)
        sellers.Close();
    // The test reads the order's column, so a receiver set before the call keeps the message away
    // even when no seller matched. NewOrderDefaults sets one when salta.db is missing.
    if (Column(orders, "RECEBIDOPOR").AsString().isEmpty() && !login.isEmpty()) {
        ShowMessage(QStringLiteral("O usuário ") + login +
                    QStringLiteral(" não consta na tabela de vendedores do VELKORAN. Favor fazer "
                                   "a sua inclusão."));
    }
}

void CopyDefaults(TClientDataSet& defaults, TClientDataSet& orders) {
    for (const char* column :
         {"RECEBIDOPOR", "ENTREGUEPOR", "DATAPEDIDO", "DATAENTREGA", "TIPOPEDIDO"})
        Column(orders, column).SetValue(Column(defaults, column).Value());
    Column(orders, "HORAPEDIDO").SetAsDateTime(Now());
    // Only the hour and minute of the default delivery time are kept. When that time is not valid,
    // the order's HORAENTREGA is left untouched.
    const QTime delivery = Column(defaults, "HORAENTREGA").AsDateTime().time();
    if (delivery.isValid())
        Column(orders, "HORAENTREGA").SetValue(QTime(delivery.hour(), delivery.minute()));
}

void DefaultAgreement(TClientDataSet& orders, const QString& agreement) {
    TClientDataSet& agreements = DM4->Convenios;
    TParams name;
    name.SetValue(QStringLiteral("CONVENIO"), agreement);
    // The agreement is read by name through a parameter and applied only when the row found
    // carries that exact name, so an unknown name changes nothing. The table is closed either way.
    ReopenDetail(agreements,
                 "Select " + DesignedColumns("TDM4", DM4->SQLDS_Convenio) +
                     " from CONVENIO where CONVENIO = :CONVENIO",
                 name);
    if (Column(agreements, "CONVENIO").AsString() == agreement) {
        Column(orders, "CONVENIO").SetAsString(agreement);
        Column(orders, "ACRESCPERC").SetValue(Column(agreements, "ACRESCPERC").Value());
    }
    agreements.Close();
}

}  // namespace

QVariant FirstPaymentForm() {
    TClientDataSet& payments = DM5->FormaPag;
    // The value comes from the row that is current right after Open, the first in the table's
    // order.
    payments.Open();
    const QVariant form = Column(payments, "FORMAPAGTO").Value();
    payments.Close();
    return form;
}

void SetFirstPaymentForm(TClientDataSet& orders) {
    Column(orders, "FORMAPAGAMENTO").SetValue(FirstPaymentForm());
}

bool OrderClosed(const TClientDataSet& orders) {
    // "01" in VETF counts as closed; "10" does not.
    return Column(orders, "VETF").AsString().mid(1, 1) == QLatin1String("1");
}

bool OrderOrRestocking(const TClientDataSet& orders) {
    const QString type = Column(orders, "TIPOPEDIDO").AsString();
    return type == QLatin1String("Pedido") || type == QLatin1String("Repos");
}

void AppendNewOrder(TClientDataSet& orders) {
    // The rollback restores OpeningOrder whether Append returns or throws, so only this call's
    // insert passes the guard.
    const QScopedValueRollback<bool> opening(WorkArea().OpeningOrder, true);
    orders.Append();
}

void NewOrderGuards(TDM2&, TClientDataSet& orders) {
    WorkAreaState& state = WorkArea();
    // Any insert not started by AppendNewOrder ends here with a silent abort, before any flag is
    // touched.
    if (!state.OpeningOrder)
        throw EAbort(QStringLiteral("Operation aborted"));
    const int limit = OpenOrderLimit();
    // With a limit of 1000 and 1000 orders in the work area, the new one is refused. The check is
    // skipped while the clerk searches earlier orders, and the refusal is only recorded here;
    // NewOrderDefaults cancels the row.
    if (orders.RecordCount() >= limit && !CurrentClerkActivity().SearchingOrders) {
        ShowMessage(QStringLiteral(
            "Foi atingida a quantidade máxima permitida de pedidos abertos. Favor fechar um ou "
            "mais pedidos antes de prosseguir."));
        state.OpenOrderRefusal = true;
        state.Inserting = true;
        return;
    }
    state.OpenOrderRefusal = false;
    state.UnprintedRefusal = false;
    // The new row does not exist yet, so this looks at the order that is current now.
    if (Settings().MandatoryRequisitionPrint && !OrderClosed(orders) && OrderOrRestocking(orders)) {
        ShowMessage(QStringLiteral("ATENÇÃO: O pedido ") + Column(orders, "ESTACAO").AsString() +
                    QStringLiteral(".") + Column(orders, "NPEDIDO").AsString() +
                    QStringLiteral(" NÃO FOI IMPRESSO AINDA (5)."));
        state.UnprintedRefusal = true;
    }
    // Last, so that nothing here can leave it set; the insert's own scroll takes it.
    state.Inserting = true;
}

void NewOrderDefaults(TDM2& dm2, TClientDataSet& orders) {
    WorkAreaState& state = WorkArea();
    // Inserting is cleared first, so every return below, the cancels included, leaves it false.
    state.Inserting = false;
    if (state.OpenOrderRefusal) {
        // Only the limit refusal is reset here; UnprintedRefusal stays set until the next guards
        // clear it.
        state.OpenOrderRefusal = false;
        orders.Cancel();
        return;
    }
    if (state.UnprintedRefusal) {
        orders.Cancel();
        return;
    }
    Column(orders, "SITENTREGA").SetAsString(QStringLiteral("P0"));
    Column(orders, "IMPORTADO").SetAsString(QStringLiteral("R"));
    Column(orders, "CODENTREGA").SetAsString(QStringLiteral("US"));
    WorkArea().OrderChanged = true;
    // Without salta.db the login name is the receiver, which CheckSeller and CopyDefaults may
    // replace below.
    if (!QFileInfo::exists(ProgramFolder() + QStringLiteral("salta.db")))
        Column(orders, "RECEBIDOPOR").SetAsString(UpperLoginName);
    Column(orders, "LABORATORIO").SetAsString(Settings().DefaultLaboratory);
    ReadPreviousOrder(orders);

    // The seller, delivery date, defaults row and default agreement apply only while orders are
    // being entered. The station, receiver and defaults need a record in the defaults row.
    if (CurrentClerkActivity().EnteringOrders) {
        Column(orders, "VENDEDOR").SetAsString(CurrentUserName);
        if (Settings().DailyFormulaCapacity != kNoFormulaLimit)
            AjustaDataEntrega(*DM, dm2);
        dm2.Padrao.Open();
        if (!dm2.Padrao.IsEmpty()) {
            Column(orders, "ESTACAO").SetAsString(CurrentStation);
            CheckSeller(dm2, orders, UpperLoginName);
            CopyDefaults(dm2.Padrao, orders);
            if (!Settings().DefaultAgreementName.isEmpty())
                DefaultAgreement(orders, Settings().DefaultAgreementName);
        }
    }
    // Closed on every path, also when this call never opened it.
    dm2.Padrao.Close();

    try {
        // The refusals return above, so a refused row never takes a number. Failing to get one
        // cancels the row and shows the reason.
        Column(orders, "NPEDIDO").SetAsInteger(TakeOrderNumber(*DM, dm2, CurrentStation));
    } catch (const Exception& error) {
        ShowMessage(QStringLiteral("Não foi possível obter o número do novo pedido: ") +
                    error.Message());
        orders.Cancel();
        return;
    }
    // An order whose start fails after this step is never saved without its form of payment.
    SetFirstPaymentForm(orders);
    Column(orders, "PRECOFINAL").SetAsFloat(0);
    // Subscribers are told before the cashier is chosen, so the order's cashier fields may still
    // be empty when they hear of it.
    Notify(OrderEntryListeners().NewOrderReady);
    ChooseOrderCashier(dm2, orders);
}

}  // namespace velkoran
