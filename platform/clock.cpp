/*
 * Every time read goes through one installed clock pointer, with the machine's clock used when
 * none is installed. ScopedClock swaps that pointer in and restores it.
 */
#include "platform/clock.h"

namespace velkoran {

namespace {

const Clock*& installed() {
    static const Clock* clock = nullptr;
    return clock;
}

const Clock& current() {
    static const SystemClock system;
    const Clock* clock = installed();
    return clock ? *clock : system;
}

}  // namespace

QDateTime Now() {
    return current().now();
}
QDate Today() {
    return Now().date();
}
QTime TimeOfDay() {
    return Now().time();
}

// Saves the clock it replaces, so nested scopes restore in reverse order; the given clock must
// outlive this object.
ScopedClock::ScopedClock(const Clock& clock) : previous_(installed()) {
    installed() = &clock;
}
ScopedClock::~ScopedClock() {
    installed() = previous_;
}

}  // namespace velkoran
