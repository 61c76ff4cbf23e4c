/*
 * Chooses the cashier of a new order from the cashiers' table and the station's remembered
 * cashier. The table is read afresh on each call into entries ordered by name, with times cut to
 * the minute. The station's cashier is cached in the work-area state, read from CONFIG when the
 * cache is empty, and written back to CONFIG when the user switches. The order gets the chosen
 * cashier in both CAIXA and CAIXAQ.
 */
#include "data/rules/order_cashier.h"

#include "data/modules/tdm2.h"
#include "data/modules/tdm5.h"
#include "data/rules/work_area_state.h"
#include "data/settings/site_settings.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <optional>
#include <vector>

namespace velkoran {

namespace {

struct Cashier {
    QString name;
    QTime time;  // to the minute
};

QTime ToMinute(const QTime& time) {
    return QTime(time.hour(), time.minute());
}

// The cashiers' table in the order of their names.
std::vector<Cashier> Cashiers() {
    TClientDataSet& table = DM5->TabCaixa;
    table.Close();
    DM5->SQLDS_TabCaixa.SetCommandText(
        QStringLiteral("select CAIXA, HORARIO from TABCAIXA order by CAIXA"));
    table.Open();
    std::vector<Cashier> cashiers;
    for (table.First(); !table.Eof(); table.Next()) {
        cashiers.push_back(
            {table.FieldByName(QStringLiteral("CAIXA")).AsString(),
             ToMinute(table.FieldByName(QStringLiteral("HORARIO")).AsDateTime().time())});
    }
    return cashiers;
}

std::optional<Cashier> Named(const std::vector<Cashier>& cashiers, const QString& name) {
    for (const Cashier& cashier : cashiers) {
        // An empty name never matches, so a station without a cashier counts as not found.
        if (!name.isEmpty() && cashier.name == name)
            return cashier;
    }
    return std::nullopt;
}

// The first time on duty from now on, or now when every shift has begun.
QTime NextShift(const std::vector<Cashier>& cashiers, const QTime& now) {
    std::optional<QTime> next;
    for (const Cashier& cashier : cashiers) {
        // At 13:00 with shifts at 12:00, 14:00 and 13:30 this gives 13:30; with only 12:00 it
        // gives 13:00.
        if (cashier.time >= now && (!next || cashier.time < *next))
            next = cashier.time;
    }
    return next.value_or(now);
}

void StoreStationCashier(TDM2& dm2, const QString& cashier) {
    TClientDataSet& config = dm2.Config;
    config.Open();
    if (config.IsEmpty())
        config.Append();
    else
        config.Edit();
    config.FieldByName(QStringLiteral("CAIXA")).SetAsString(cashier);
    config.Post();
    config.Close();
}

QString ConfiguredCashier(TDM2& dm2) {
    TClientDataSet& config = dm2.Config;
    config.Open();
    const QString cashier = config.FieldByName(QStringLiteral("CAIXA")).AsString();
    config.Close();
    return cashier;
}

void SetOrderCashier(TClientDataSet& orders, const QString& cashier) {
    orders.FieldByName(QStringLiteral("CAIXA")).SetAsString(cashier);
    orders.FieldByName(QStringLiteral("CAIXAQ")).SetAsString(cashier);
}

}  // namespace

void ChooseOrderCashier(TDM2& dm2, TClientDataSet& orders) {
    if (!Settings().ShowCashierFields)
        return;
    QString& station = WorkArea().StationCashier;
    if (station.isEmpty())
        station = ConfiguredCashier(dm2);
    const QTime now = ToMinute(TimeOfDay());
    const std::vector<Cashier> cashiers = Cashiers();
    const std::optional<Cashier> own = Named(cashiers, station);
    // The target starts at the station's own shift when that shift has not begun, and otherwise at
    // the next shift to come.
    QTime target = own && own->time >= now ? own->time : NextShift(cashiers, now);
    QString candidate;
    // The loop narrows the target to the earliest shift between now and the target; on equal times
    // the later name wins. At 13:00, with the station's Ana at 14:00 and Bia at 13:30, Bia becomes
    // the candidate and the user is asked.
    for (const Cashier& cashier : cashiers) {
        if (cashier.time >= now && cashier.time <= target) {
            candidate = cashier.name;
            target = cashier.time;
        }
    }
    if (!candidate.isEmpty() && candidate != station) {
        if (MessageDlg(QStringLiteral("O caixa está fora do horário previsto na tabela de "
                                      "Operadores de Caixa. Deseja criar o pedido com esse mesmo "
                                      "Caixa?"),
                       MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
            SetOrderCashier(orders, station);
        } else {
            station = candidate;
            StoreStationCashier(dm2, station);
        }
    }
    // After a Yes the order already has the station's cashier. When that cashier's shift is not
    // the target, the cache is cleared here, so the next order reads CONFIG again. A station
    // cashier missing from the table keeps its cache, and the order gets no cashier from this
    // step.
    const std::optional<Cashier> chosen = Named(cashiers, station);
    if (chosen && chosen->time == target && target >= now)
        SetOrderCashier(orders, station);
    else if (chosen)
        station.clear();
}

}  // namespace velkoran
