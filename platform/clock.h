#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace velkoran {

// The source of "now" for the whole program, so that tests can fix the date and the time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Local time of the machine.
class SystemClock : public Clock {
  public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set or advanced.
class FixedClock : public Clock {
  public:
    explicit FixedClock(const QDateTime& now) : now_(now) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }
    void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

  private:
    QDateTime now_;
};

// The framework's Now, Date and Time, read from the installed clock.
QDateTime Now();
QDate Today();
QTime TimeOfDay();

// Installs a clock for the life of a scope, then puts the previous one back.
class ScopedClock {
  public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    const Clock* previous_;
};

}  // namespace velkoran
