/*
 * Picks the default delivery date. Example: on a Friday with 2 days after Friday and no stored
 * date, the candidate falls on Sunday and moves to Monday, three days on.
 */
#include "app/startup/delivery_date.h"

namespace velkoran {

QDate DeliveryDateRule(const QDate& today, int daysAfterFriday, int daysMonToThu,
                       const QDate& stored) {
    const bool friday = today.dayOfWeek() == Qt::Friday;
    const QDate candidate =
        today.addDays(friday && daysAfterFriday > 0 ? daysAfterFriday : daysMonToThu);
    QDate delivery = !stored.isValid() || candidate > stored ? candidate : stored;
    if (delivery.dayOfWeek() == Qt::Sunday) {
        delivery = delivery.addDays(1);
    }
    return delivery;
}

}  // namespace velkoran
