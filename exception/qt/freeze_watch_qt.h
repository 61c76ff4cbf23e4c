#pragma once

#include "exception/qt/freeze_probe_qt.h"

namespace zivovaduv {

// Lets the watchdog reach a Qt program's main window for as long as it lives: make it right
// after the application object and let it go before that object does; it stops the watchdog
// first, so no probe is ever queued to an application that is gone.
class TQtFreezeWatch {
  public:
    explicit TQtFreezeWatch(QCoreApplication* application);
    ~TQtFreezeWatch();
    TQtFreezeWatch(const TQtFreezeWatch&) = delete;
    TQtFreezeWatch& operator=(const TQtFreezeWatch&) = delete;

  private:
    TQtFreezeProbe probe_;
};

}  // namespace zivovaduv
