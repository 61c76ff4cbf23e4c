#pragma once

#include <QDate>

namespace velkoran {

// The default delivery date of new orders, from today and the delivery days of the settings.
// On a Friday with days after Friday above 0 the candidate is today plus those days; on any
// other day (or with none after Friday) today plus the Monday-to-Thursday days. The candidate
// replaces the stored date only when it is later (an empty stored date is always replaced).
// A result on a Sunday moves to the Monday after.
QDate DeliveryDateRule(const QDate& today, int daysAfterFriday, int daysMonToThu,
                       const QDate& stored);

}  // namespace velkoran
