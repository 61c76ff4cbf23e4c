/*
 * Writes a prescriber, or clears given columns, on the current row of an order dataset. Each
 * writer first checks OrderOpen and does nothing when the order is closed or empty. It then edits,
 * sets the fields and calls PostAndEdit, so the change is stored and the row stays in edit for the
 * screen.
 */
#include "data/rules/prescriber_order.h"

#include "data/rules/council_choices.h"
#include "framework/client_dataset.h"
#include "framework/columns.h"

#include <QStringList>

namespace velkoran {

namespace {

// An absent value and an empty text both clear the column to NULL, so no empty string is stored.
void SetOrNull(TClientDataSet& order, const char* column, const std::optional<QString>& value) {
    TField& field = order.FieldByName(QLatin1String(column));
    if (value && !value->isEmpty()) {
        field.SetAsString(*value);
    } else {
        field.Clear();
    }
}

}  // namespace

Prescriber CurrentPrescriber(const TClientDataSet& medicos) {
    return {Text(medicos, "CRM"), Text(medicos, "NOME"), Text(medicos, "CONSELHOPROFISSIONAL"),
            Text(medicos, "UFCONSELHO")};
}

void PostAndEdit(TClientDataSet& order) {
    order.Post();
    order.Edit();
}

bool OrderOpen(const TClientDataSet& order) {
    return order.Active() && !order.IsEmpty();
}

void WritePrescriber(TClientDataSet& order, const Prescriber& prescriber,
                     const CouncilChoices& choices) {
    if (!OrderOpen(order))
        return;
    // The MEDICOS row's own council wins; only when it is empty is the clerk's pick looked up by
    // CRM, and a lookup that gives nothing clears the column.
    const std::optional<QString> council =
        !prescriber.council.isEmpty() ? prescriber.council : choices.Council(order, prescriber.crm);
    const std::optional<QString> state =
        !prescriber.state.isEmpty() ? prescriber.state : choices.State(order, prescriber.crm);
    order.Edit();
    order.FieldByName(QStringLiteral("CRM")).SetAsString(prescriber.crm);
    order.FieldByName(QStringLiteral("MEDICO")).SetAsString(prescriber.name);
    SetOrNull(order, "CONSELHOPROFISSIONAL", council);
    SetOrNull(order, "UFCONSELHO", state);
    PostAndEdit(order);
}

void ClearOrderColumns(TClientDataSet& order, const QStringList& columns) {
    if (!OrderOpen(order))
        return;
    order.Edit();
    for (const QString& column : columns)
        order.FieldByName(column).Clear();
    PostAndEdit(order);
}

}  // namespace velkoran
