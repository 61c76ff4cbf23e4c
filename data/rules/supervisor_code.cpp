/*
 * Checks a typed supervisor code against a code of the day built from the date and the
 * installation's key.
 */
#include "data/rules/supervisor_code.h"

#include "platform/clock.h"

namespace velkoran {

std::int64_t SupervisorCodeOfDay(const QDate& day, std::int32_t keyNumber) {
    // 5 March with key 1000: 500 + 3 + 1000 = 1503.
    return std::int64_t{day.day()} * 100 + day.month() + std::int64_t{keyNumber};
}

std::int64_t TypedSupervisorCode(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

bool SupervisorCodeAccepted(const QString& typed, std::int32_t keyNumber) {
    return TypedSupervisorCode(typed) == SupervisorCodeOfDay(Today(), keyNumber);
}

}  // namespace velkoran
