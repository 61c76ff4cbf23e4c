#include "data/modules/order_screen.h"

#include "data/modules/edit_unlock.h"

namespace velkoran {

namespace {

class NoOrderScreen : public OrderScreen {
  public:
    void SetOrderChanged(bool changed) override { orderChanged_ = changed; }
    bool OrderChanged() const override { return orderChanged_; }
    void SetHeaderChanged(bool changed) override { headerChanged_ = changed; }
    bool HeaderChanged() const override { return headerChanged_; }

  private:
    bool orderChanged_ = false;
    bool headerChanged_ = false;
};

NoOrderScreen& StandIn() {
    static NoOrderScreen standIn;
    return standIn;
}

OrderScreen* installed = nullptr;

}  // namespace

void OrderScreen::EndSupervisorUnlock() {
    OrderEditUnlocked = false;
}

void InstallOrderScreen(OrderScreen* screen) {
    installed = screen;
}

OrderScreen& TheOrderScreen() {
    return installed ? *installed : StandIn();
}

}  // namespace velkoran
