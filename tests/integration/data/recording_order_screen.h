#pragma once

#include "data/modules/order_screen.h"

#include <QStringList>

namespace velkoran::testing {

// An order screen for tests: records every call, in order, and installs itself while it lives.
class RecordingOrderScreen : public OrderScreen {
  public:
    RecordingOrderScreen() { InstallOrderScreen(this); }
    ~RecordingOrderScreen() override { InstallOrderScreen(nullptr); }

    QStringList calls;
};

}  // namespace velkoran::testing
