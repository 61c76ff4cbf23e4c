#pragma once

#include <QProcessEnvironment>

namespace velkoran::testing {

// A count the runner of the clerk chooses through the environment (VELKORAN_CLERK_RUNS and
// the like); the fallback when it is unset or not a number.
inline int ClerkSetting(const char* name, int fallback) {
    bool number = false;
    const int value = QProcessEnvironment::systemEnvironment().value(name).toInt(&number);
    return number ? value : fallback;
}

}  // namespace velkoran::testing
