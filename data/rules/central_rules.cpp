/*
 * Installs TDM's handlers on the central datasets and keeps the state they share. Each cascading
 * delete gets its own CascadeDelete, held by both its BeforeDelete and AfterDelete lambdas, so
 * Begin and Finish see the same transaction flags. A new health unit is numbered across two events
 * and one apply: CLIENTESBeforeInsert reads the largest code, CLIENTESAfterInsert hands out the
 * next, and ApplyClients recognises that code when the save fails. workingDate is the delivery
 * date the daily capacity is counted for, moved by AjustaDataEntrega. BindCentralRules must run
 * before any of these events fire.
 */
#include "data/rules/central_rules.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/cascade_delete.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/sql_helpers.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/prompts.h"

#include <memory>

namespace velkoran {

namespace {

// Null until SetWorkingDeliveryDate or AjustaDataEntrega sets it; DeliveryCapacityReached counts
// the formulas due on this date.
QDate workingDate;
// The largest health-unit code read at the last BeforeInsert; the new unit gets this plus one. A
// result toInt cannot read as a number leaves 0, so the first unit gets 1.
int keptHealthUnitCode = 0;
// The code given to the unit being registered, until it is saved.
int handedOutCode = 0;

// Health units are created under this station whatever the user's.
constexpr char kHealthUnitStation[] = "01";

// Sums the formulas of orders ('Pedido') and restockings ('Repos') due on date; quotes and other
// types are not counted.
double FormulasDueOn(TDM& dm, const QDate& date) {
    TParams params;
    params.SetValue(QStringLiteral("DATAENTREGA"), date);
    return QueryValue(dm.SQLQuery1,
                      QStringLiteral("Select SUM(QDEFORMULAS) as QdeF from PEDIDOS where "
                                     "(TIPOPEDIDO = 'Pedido' or TIPOPEDIDO = 'Repos') and "
                                     "DATAENTREGA = :DATAENTREGA"),
                      params)
        .toDouble();
}

// Guards the detail queries so that none runs with an empty key part.
bool Filled(const TClientDataSet& dataSet, const char* field) {
    return !dataSet.FieldByName(QLatin1String(field)).AsString().isEmpty();
}

// The ESTACAO and NPEDIDO of the current record under those parameter names, which every order
// detail statement here binds.
TParams OrderKey(const TClientDataSet& dataSet) {
    TParams params;
    params.SetValue(QStringLiteral("ESTACAO"),
                    dataSet.FieldByName(QStringLiteral("ESTACAO")).Value());
    params.SetValue(QStringLiteral("NPEDIDO"),
                    dataSet.FieldByName(QStringLiteral("NPEDIDO")).Value());
    return params;
}

void PEDIDOSBeforePost(TClientDataSet& orders) {
    TField& state = orders.FieldByName(QStringLiteral("SITENTREGA"));
    // A quote ('Orçam') keeps the state it had; any other type is written as 'P1'. The field is
    // set only when that changes, so a quote's post leaves it untouched.
    const QString posted = PostedDeliveryState(
        orders.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString(), state.AsString());
    if (posted != state.AsString())
        state.SetAsString(posted);
}

void PEDIDOSAfterPost(TDM& dm, TClientDataSet& orders) {
    // The data module's own handler runs first; the capacity watch then may move the default
    // delivery date.
    dm.PEDIDOSAfterPost(orders);
    WatchDeliveryCapacity(dm);
}

// The items and the delivery of the order found by the order search.
void PEDIDOSAfterScroll(TDM& dm, TClientDataSet& orders) {
    // Outside an order search, or with a key part empty, the details are left as they are.
    if (!CurrentClerkActivity().SearchingOrders || !Filled(orders, "ESTACAO") ||
        !Filled(orders, "NPEDIDO"))
        return;
    const TParams key = OrderKey(orders);
    // A failing items query is ignored, so the delivery below is still read.
    IgnoringErrors([&] {
        ReopenDetail(dm.ITENS,
                     "Select " + DesignedColumns("TDM", dm.SQLDS_Itens) +
                         " from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO",
                     key);
    });
    // ENTREGAR names its order column PEDIDO, so the key goes under that name.
    TParams delivery;
    delivery.SetValue(QStringLiteral("ESTACAO"), key.Value(QStringLiteral("ESTACAO")));
    delivery.SetValue(QStringLiteral("PEDIDO"), key.Value(QStringLiteral("NPEDIDO")));
    IgnoringErrors([&] {
        ReopenDetail(dm.ENTREGAR,
                     "Select " + DesignedColumns("TDM", dm.SQLDS_Entregar) +
                         " from ENTREGAR where ESTACAO = :ESTACAO and PEDIDO = :PEDIDO",
                     delivery);
    });
}

void PEDIFORMAfterScroll(TDM& dm, TClientDataSet& formulas) {
    if (!Filled(formulas, "ESTACAO") || !Filled(formulas, "NPEDIDO") ||
        !Filled(formulas, "NFORMULA"))
        return;
    TParams key = OrderKey(formulas);
    key.SetValue(QStringLiteral("NFORMULA"),
                 formulas.FieldByName(QStringLiteral("NFORMULA")).Value());
    const QString where = QStringLiteral(
        " from COMPEDID where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO and NFORMULA = :NFORMULA");
    // Both component views are read for the same formula: the first ordered by the full key and
    // ORDEM, the search view by ORDEM alone. Neither is guarded, so a failure leaves this handler.
    ReopenDetail(dm.COMPEDID,
                 "select " + DesignedColumns("TDM", dm.SQLDS_Compedid) + where +
                     "  order by Estacao, NPedido, Nformula, ordem",
                 key);
    ReopenDetail(
        dm.COMPEDID_PESQ,
        "select " + DesignedColumns("TDM", dm.SQLDS_Compedid_PESQ) + where + " order by ORDEM",
        key);
}

void FormulasAfterScroll(TDM& dm, TClientDataSet& formulas) {
    TParams key;
    key.SetValue(QStringLiteral("CODIGOFORM"),
                 formulas.FieldByName(QStringLiteral("CODIGOFORM")).Value());
    IgnoringErrors([&] {
        // The formula's components in ORDEM, with a fixed column list; a failed reopen is ignored.
        ReopenDetail(dm.CompForm,
                     QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, "
                                    "ORDEM, PRECO, COMPONENTE, DATAHORA from COMPFORM where "
                                    "CODIGOFORM = :CODIGOFORM order by ORDEM"),
                     key);
    });
}

void CONTASPRAfterScroll(TDM& dm, TClientDataSet& receivables) {
    TParams key;
    key.SetValue(QStringLiteral("CODIGOCPR"),
                 receivables.FieldByName(QStringLiteral("CODIGOCPR")).Value());
    // Unlike the order details, a failure here is not caught.
    ReopenDetail(dm.Parcelas,
                 "Select " + DesignedColumns("TDM", dm.SQLDS_Parcelas) +
                     " from PARCELAS where CODIGOCPR = :CODIGOCPR",
                 key);
}

// The open details show what the statements left.
void RefreshIfOpen(std::initializer_list<TClientDataSet*> dataSets) {
    for (TClientDataSet* dataSet : dataSets) {
        // A closed dataset is skipped: only what is already shown is read again.
        if (dataSet->Active())
            dataSet->Refresh();
    }
}

// Every formula, component, item and the delivery of the order go with it, whichever
// formula the list shows, in one transaction with the order's own delete.

void PEDIDOSBeforeDelete(TDM& dm, CascadeDelete& cascade, TClientDataSet& orders) {
    const TParams key = OrderKey(orders);
    TSQLConnection& central = dm.SQLConnection1;
    // The dependents go in this order: the formulas' components, the formulas, the items, the
    // delivery. A failing statement rolls back the ones before it when the cascade started the
    // transaction, and the error leaves BeforeDelete.
    cascade.Begin([&] {
        central.Execute(
            QStringLiteral("Delete from COMPEDID where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
            key);
        central.Execute(
            QStringLiteral("Delete from PEDIFORM where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
            key);
        central.Execute(
            QStringLiteral("Delete from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
            key);
        // ENTREGAR's PEDIDO column is matched with the order's NPEDIDO.
        central.Execute(
            QStringLiteral("Delete from ENTREGAR where ESTACAO = :ESTACAO and PEDIDO = :NPEDIDO"),
            key);
    });
}

void PEDIDOSAfterDelete(TDM& dm, CascadeDelete& cascade, TClientDataSet& orders) {
    // maxErrors 0: any error in the apply undoes the delete. The details are refreshed either way.
    cascade.Finish(orders, 0, [&dm] {
        RefreshIfOpen({&dm.PEDIFORM, &dm.COMPEDID, &dm.COMPEDID_PESQ, &dm.ITENS, &dm.ENTREGAR});
    });
}

void PEDIFORMBeforeDelete(TDM& dm, CascadeDelete& cascade, TClientDataSet& formulas) {
    TParams key = OrderKey(formulas);
    key.SetValue(QStringLiteral("NFORMULA"),
                 formulas.FieldByName(QStringLiteral("NFORMULA")).Value());
    // Only the components of this one formula; the formula row itself goes in Finish.
    cascade.Begin([&] {
        dm.SQLConnection1.Execute(QStringLiteral("Delete from COMPEDID where ESTACAO = :ESTACAO "
                                                 "and NPEDIDO = :NPEDIDO and NFORMULA = :NFORMULA"),
                                  key);
    });
}

void PEDIFORMAfterDelete(TDM& dm, CascadeDelete& cascade, TClientDataSet& formulas) {
    cascade.Finish(formulas, 0, [&dm] { RefreshIfOpen({&dm.COMPEDID, &dm.COMPEDID_PESQ}); });
}

void CONTASPRBeforeDelete(TDM& dm, CascadeDelete& cascade, TClientDataSet& receivables) {
    TParams key;
    key.SetValue(QStringLiteral("CODIGOCPR"),
                 receivables.FieldByName(QStringLiteral("CODIGOCPR")).Value());
    // The receivable's instalments go here; the receivable row itself goes in Finish.
    cascade.Begin([&] {
        dm.SQLConnection1.Execute(
            QStringLiteral("Delete from Parcelas where CODIGOCPR = :CODIGOCPR"), key);
    });
}

void CONTASPRAfterDelete(TDM& dm, CascadeDelete& cascade, TClientDataSet& receivables) {
    cascade.Finish(receivables, 0, [&dm] { RefreshIfOpen({&dm.Parcelas}); });
}

// A new unit is numbered among the health units: the largest of their codes plus one.
void CLIENTESBeforeInsert(TDM& dm, TClientDataSet&) {
    // Only TIPO 5 rows count, at any station: codes 7 and 12 give 12, and the new unit gets 13. A
    // client of another type may already hold that code at the units' station, which ApplyClients
    // settles.
    keptHealthUnitCode =
        QueryValue(dm.SQLQuery1, QStringLiteral("Select First 1 CODIGO from CLIENTES WHERE "
                                                "TIPO = 5 order by CODIGO DESC"))
            .toInt();
}

TParams HealthUnitStation() {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), QString::fromLatin1(kHealthUnitStation));
    return key;
}

TParams HealthUnitKey(int code) {
    TParams key = HealthUnitStation();
    key.SetValue(QStringLiteral("CODIGO"), code);
    return key;
}

// Counts clients of every type at the health units' station, so a code held by a client that is no
// health unit counts as taken.
bool ClientCodeTaken(TDM& dm, int code) {
    return QueryValue(dm.SQLQuery1,
                      QStringLiteral("Select count(*) from CLIENTES where ESTACAO = :ESTACAO and "
                                     "CODIGO = :CODIGO"),
                      HealthUnitKey(code))
               .toInt() > 0;
}

// Largest code of any type at the station; ApplyClients hands out this plus one.
int LargestClientCode(TDM& dm) {
    return QueryValue(dm.SQLQuery1,
                      QStringLiteral("Select Max(CODIGO) from CLIENTES where ESTACAO = :ESTACAO"),
                      HealthUnitStation())
        .toInt();
}

void CLIENTESAfterInsert(TClientDataSet& clients) {
    clients.FieldByName(QStringLiteral("ATENDENTE")).SetAsString(CurrentClerkActivity().Attendant);
    // Kept so that ApplyClients can tell the new unit's row by its code.
    handedOutCode = keptHealthUnitCode + 1;
    clients.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(handedOutCode);
    clients.FieldByName(QStringLiteral("ESTACAO"))
        .SetAsString(QString::fromLatin1(kHealthUnitStation));
    // STATUS starts blank; CLIENTESBeforePost sets it from the site's area.
    clients.FieldByName(QStringLiteral("STATUS")).SetAsString(QString());
    clients.FieldByName(QStringLiteral("DATAULTIMALTERACAO"))
        .SetAsDateTime(QDateTime(Today(), QTime(0, 0)));
}

void CLIENTESBeforePost(TClientDataSet& clients) {
    clients.FieldByName(QStringLiteral("DATAULTIMALTERACAO"))
        .SetAsDateTime(QDateTime(Today(), QTime(0, 0)));
    const QString area = Settings().SystemArea;
    TField& status = clients.FieldByName(QStringLiteral("STATUS"));
    // Servidor and Única mark the client 'A', Estação leaves it blank, and any other area keeps
    // what STATUS held. The change date is renewed on every post.
    if (area == QLatin1String("Servidor") || area == QStringLiteral("Única"))
        status.SetAsString(QStringLiteral("A"));
    else if (area == QStringLiteral("Estação"))
        status.SetAsString(QString());
}

void CONTASPRAfterInsert(TClientDataSet& receivables) {
    // Read once, so DATAREGISTRO (the date at midnight) and HORAREGISTRO (the full time) agree.
    const QDateTime now = Now();
    // 0 holds the key until CONTASPRBeforePost numbers the row.
    receivables.FieldByName(QStringLiteral("CODIGOCPR")).SetAsInteger(0);
    receivables.FieldByName(QStringLiteral("ESTACAO")).SetAsString(CurrentStation);
    receivables.FieldByName(QStringLiteral("NATUREZA")).SetAsString(QStringLiteral("R"));
    receivables.FieldByName(QStringLiteral("DATAREGISTRO"))
        .SetAsDateTime(QDateTime(now.date(), QTime(0, 0)));
    receivables.FieldByName(QStringLiteral("HORAREGISTRO")).SetAsDateTime(now);
}

// A receivable is numbered once, when it is inserted: an edit keeps its key, and with it its
// instalments.
void CONTASPRBeforePost(TDM& dm, TClientDataSet& receivables) {
    if (receivables.State() != TDataSetState::dsInsert)
        return;
    // Largest code plus one: codes up to 41 give 42. A failing query gives 1.
    int code = 1;
    try {
        code = QueryValue(dm.SQLQuery1,
                          QStringLiteral("Select Max(CODIGOCPR) as MaiorCodigoCPR from CONTASPR"))
                   .toInt() +
               1;
    } catch (const Exception&) {
        code = 1;
    }
    receivables.FieldByName(QStringLiteral("CODIGOCPR")).SetAsInteger(code);
}

}  // namespace

void SetWorkingDeliveryDate(const QDate& date) {
    workingDate = date;
}

QDate WorkingDeliveryDate() {
    return workingDate;
}

QString PostedDeliveryState(const QString& orderType, const QString& deliveryState) {
    // 'Orçam' keeps its state; 'Pedido', 'Repos' and any other type become 'P1'.
    return orderType == QStringLiteral("Orçam") ? deliveryState : QStringLiteral("P1");
}

bool DeliveryCapacityReached(TDM& dm) {
    // Reaching the capacity counts: with a capacity of 40, 40 formulas due gives true.
    return FormulasDueOn(dm, workingDate) >= Settings().DailyFormulaCapacity;
}

void WatchDeliveryCapacity(TDM& dm) {
    // With no DM2 the capacity may be reached and still nothing moves.
    if (DeliveryCapacityReached(dm) && DM2)
        AjustaDataEntrega(dm, *DM2);
}

void AjustaDataEntrega(TDM& dm, TDM2& dm2) {
    TClientDataSet& defaults = dm2.Padrao;
    defaults.Open();
    const QDate stored = defaults.FieldByName(QStringLiteral("DATAENTREGA")).AsDateTime().date();
    // The working date is reset to the stored default on every call, even when that day is not
    // full.
    workingDate = stored;
    const int capacity = Settings().DailyFormulaCapacity;
    // Only one day ahead is taken, and that day is not weighed here; a full Saturday moves to
    // Monday, as the Sunday is passed over.
    if (FormulasDueOn(dm, workingDate) >= capacity) {
        workingDate = workingDate.addDays(1);
        if (workingDate.dayOfWeek() == Qt::Sunday)
            workingDate = workingDate.addDays(1);
        ShowMessage(QStringLiteral("ATENÇÃO: Foi atingida a capacidade de manipulação (") +
                    QString::number(capacity) + QStringLiteral(" fórmulas) para entrega na data ") +
                    FormatDateTime(QStringLiteral("dd/mm/yy"), stored) + QStringLiteral(".\r") +
                    QStringLiteral("A Data de Entrega dos próximos pedidos será ") +
                    FormatDateTime(QStringLiteral("dd/mm/yy"), workingDate));
        // The new default is posted into Padrao, which is closed again below.
        defaults.Edit();
        defaults.FieldByName(QStringLiteral("DATAENTREGA"))
            .SetAsDateTime(QDateTime(workingDate, QTime(0, 0)));
        defaults.Post();
    }
    defaults.Close();
}

void ApplyClients(TDM& dm, TClientDataSet& clients) {
    try {
        ApplyAndRefresh(0)(clients);
    } catch (const EDatabaseError&) {
        // The new unit's key was taken since it was read (a client of the health units'
        // station that is no health unit, or another program's unit saved a moment before):
        // it takes the next code the station has free, and its post saves it again.
        const bool newUnit =
            handedOutCode != 0 && clients.Active() && !clients.IsEmpty() &&
            clients.FieldByName(QStringLiteral("CODIGO")).AsInteger() == handedOutCode;
        // Any other row, or a code the database does not hold, raises the error unchanged.
        if (!newUnit || !ClientCodeTaken(dm, handedOutCode))
            throw;
        // Example: code 13 taken and 20 the station's largest, the unit becomes 21. handedOutCode
        // keeps the new code, so a later apply that clashes again on that row is handled the same
        // way.
        handedOutCode = LargestClientCode(dm) + 1;
        clients.Edit();
        clients.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(handedOutCode);
        clients.Post();
        return;
    }
    handedOutCode = 0;
}

void BindCentralRules(TDM& dm) {
    keptHealthUnitCode = 0;
    handedOutCode = 0;
    dm.PEDIDOS.BeforePost = PEDIDOSBeforePost;
    dm.PEDIDOS.AfterPost = [&dm](TClientDataSet& ds) { PEDIDOSAfterPost(dm, ds); };
    dm.PEDIDOS.AfterScroll = [&dm](TClientDataSet& ds) { PEDIDOSAfterScroll(dm, ds); };
    // One CascadeDelete per dataset, shared by its pair of delete handlers through the shared
    // pointer, so that Begin and Finish act on the same flags and the object lives as long as the
    // handlers.
    const auto orders = std::make_shared<CascadeDelete>(dm.SQLConnection1);
    dm.PEDIDOS.BeforeDelete = [&dm, orders](TClientDataSet& ds) {
        PEDIDOSBeforeDelete(dm, *orders, ds);
    };
    dm.PEDIDOS.AfterDelete = [&dm, orders](TClientDataSet& ds) {
        PEDIDOSAfterDelete(dm, *orders, ds);
    };
    dm.PEDIFORM.AfterScroll = [&dm](TClientDataSet& ds) { PEDIFORMAfterScroll(dm, ds); };
    const auto formulas = std::make_shared<CascadeDelete>(dm.SQLConnection1);
    dm.PEDIFORM.BeforeDelete = [&dm, formulas](TClientDataSet& ds) {
        PEDIFORMBeforeDelete(dm, *formulas, ds);
    };
    dm.PEDIFORM.AfterDelete = [&dm, formulas](TClientDataSet& ds) {
        PEDIFORMAfterDelete(dm, *formulas, ds);
    };
    dm.Formulas.AfterScroll = [&dm](TClientDataSet& ds) { FormulasAfterScroll(dm, ds); };
    dm.CLIENTES.BeforeInsert = [&dm](TClientDataSet& ds) { CLIENTESBeforeInsert(dm, ds); };
    dm.CLIENTES.AfterInsert = CLIENTESAfterInsert;
    dm.CLIENTES.BeforePost = CLIENTESBeforePost;
    dm.CONTASPR.AfterInsert = CONTASPRAfterInsert;
    dm.CONTASPR.BeforePost = [&dm](TClientDataSet& ds) { CONTASPRBeforePost(dm, ds); };
    const auto receivables = std::make_shared<CascadeDelete>(dm.SQLConnection1);
    dm.CONTASPR.BeforeDelete = [&dm, receivables](TClientDataSet& ds) {
        CONTASPRBeforeDelete(dm, *receivables, ds);
    };
    dm.CONTASPR.AfterDelete = [&dm, receivables](TClientDataSet& ds) {
        CONTASPRAfterDelete(dm, *receivables, ds);
    };
    dm.CONTASPR.AfterScroll = [&dm](TClientDataSet& ds) { CONTASPRAfterScroll(dm, ds); };
}

}  // namespace velkoran
