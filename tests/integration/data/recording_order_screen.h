#pragma once

#include "data/modules/order_screen.h"

#include <QStringList>

namespace velkoran::testing {

// An order screen for tests: records every call, in order, and installs itself while it lives.
class RecordingOrderScreen : public OrderScreen {
  public:
    RecordingOrderScreen() { InstallOrderScreen(this); }
    ~RecordingOrderScreen() override { InstallOrderScreen(nullptr); }

    void SetOrderChanged(bool changed) override {
        orderChanged_ = changed;
        calls << QStringLiteral("SetOrderChanged(%1)").arg(changed);
    }
    bool OrderChanged() const override { return orderChanged_; }
    void SetHeaderChanged(bool changed) override {
        headerChanged_ = changed;
        calls << QStringLiteral("SetHeaderChanged(%1)").arg(changed);
    }
    bool HeaderChanged() const override { return headerChanged_; }

    QStringList calls;

  private:
    bool orderChanged_ = false;
    bool headerChanged_ = false;
};

}  // namespace velkoran::testing
