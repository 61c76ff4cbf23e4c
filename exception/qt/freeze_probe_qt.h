#pragma once

#include <memory>

#include "exception/capture/watchdog/freeze_probe.h"

class QCoreApplication;

namespace zivovaduv {

// The watchdog's probe for a Qt program: the no-op is a call queued to the application
// object, which Qt's event loop runs on the main thread; it also looks for the main window
// there, where Qt's windows may be read. Once the event loop has ended the program counts
// as having no window, so the work done while it closes is never taken for a freeze. Stop
// the watchdog or remove the probe before the application object goes.
class TQtFreezeProbe : public TFreezeProbe {
  public:
    explicit TQtFreezeProbe(QCoreApplication* application);
    ~TQtFreezeProbe() override;

    bool FindMainWindow(std::chrono::milliseconds timeout) override;
    TProbeAnswer Probe(std::chrono::milliseconds timeout) override;

  private:
    struct TState;
    QCoreApplication* application_;
    // Shared with the queued call, which may run after the probe is gone.
    std::shared_ptr<TState> state_;
};

}  // namespace zivovaduv
