#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

namespace velkoran {

// The code of the day: the day and month as the number "ddmm" plus the installation's key.
// Computed in 64 bits, so that no key makes the sum wrap.
std::int64_t SupervisorCodeOfDay(const QDate& day, std::int32_t keyNumber);

// The number the supervisor typed; a text that is not a whole number counts as 0.
std::int64_t TypedSupervisorCode(const QString& text);

// The typed text is today's code for this key (today from the program's clock).
bool SupervisorCodeAccepted(const QString& typed, std::int32_t keyNumber);

}  // namespace velkoran
