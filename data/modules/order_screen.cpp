/*
 * Keeps a pointer to the installed OrderScreen. Until one is installed, a default OrderScreen is
 * used instead, whose base methods only return defaults, apart from clearing the unlock flag.
 */
#include "data/modules/order_screen.h"

#include "data/modules/edit_unlock.h"

namespace velkoran {

namespace {

OrderScreen& StandIn() {
    // Built on first use and kept until the program exits.
    static OrderScreen standIn;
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
