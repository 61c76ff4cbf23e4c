/*
 * Remembers the council and state the clerk picked, each stamped with the current order's key
 * (station and number) and that order's CRM field. Council and State return the value only when
 * asked for the same order and CRM, so a choice never carries over to another order or prescriber.
 */
#include "data/rules/council_choices.h"

#include "framework/client_dataset.h"

namespace velkoran {

namespace {

QString OrderKey(const TClientDataSet& order) {
    // A closed or empty dataset gives an empty key, which For refuses, so no choice is returned
    // there.
    if (!order.Active() || order.IsEmpty())
        return {};
    return order.FieldByName(QStringLiteral("ESTACAO")).AsString() + QLatin1Char('.') +
           order.FieldByName(QStringLiteral("NPEDIDO")).AsString();
}

}  // namespace

CouncilChoices::Choice CouncilChoices::Picked(const TClientDataSet& order, const QString& value) {
    return {OrderKey(order), order.FieldByName(QStringLiteral("CRM")).AsString(), value};
}

std::optional<QString> CouncilChoices::For(const std::optional<Choice>& choice,
                                           const TClientDataSet& order, const QString& crm) {
    // Example: a choice picked on 01.15 for CRM 1234 gives nothing when asked on 01.16 or for CRM
    // 5678.
    if (!choice || choice->order.isEmpty() || choice->order != OrderKey(order) ||
        choice->crm != crm)
        return std::nullopt;
    return choice->value;
}

void CouncilChoices::CouncilChosen(const TClientDataSet& order, const QString& council) {
    council_ = Picked(order, council);
}

void CouncilChoices::StateChosen(const TClientDataSet& order, const QString& state) {
    state_ = Picked(order, state);
}

std::optional<QString> CouncilChoices::Council(const TClientDataSet& order,
                                               const QString& crm) const {
    return For(council_, order, crm);
}

std::optional<QString> CouncilChoices::State(const TClientDataSet& order,
                                             const QString& crm) const {
    return For(state_, order, crm);
}

}  // namespace velkoran
