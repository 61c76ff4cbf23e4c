/*
 * Registers the probe it owns with the watchdog for its lifetime; teardown stops the watchdog
 * thread before unregistering the probe.
 */
#include "exception/qt/freeze_watch_qt.h"

#include "exception/capture/watchdog/freeze_thread.h"

namespace zivovaduv {

TQtFreezeWatch::TQtFreezeWatch(QCoreApplication* application) : probe_(application) {
    SetFreezeProbe(&probe_);
}

TQtFreezeWatch::~TQtFreezeWatch() {
    StopFreezeThread();
    SetFreezeProbe(nullptr);
}

}  // namespace zivovaduv
