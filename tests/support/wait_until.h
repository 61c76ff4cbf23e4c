#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace velkoran::testing {

// Polls a condition about another process (a file it writes, a window it shows) every tenth
// of a second, for at most the given time; gives whether it came true.
inline bool WaitUntil(const std::function<bool()>& condition, int seconds) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

}  // namespace velkoran::testing
