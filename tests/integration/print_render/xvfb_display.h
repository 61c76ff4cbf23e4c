#pragma once

#include <sys/types.h>
#include <QString>

namespace velkoran::testing {

// A virtual X server of the test's own, on the first free display, listening on its local
// socket only; stopped when the object goes.
class XvfbDisplay {
  public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when the server could not be started.
    const QString& Name() const { return name_; }

  private:
    pid_t pid_ = -1;
    QString name_;
};

}  // namespace velkoran::testing
