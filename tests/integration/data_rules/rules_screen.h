#pragma once

#include "data/modules/tdm2.h"
#include "data/rules/shown_order.h"
#include "tests/integration/data/recording_order_screen.h"

namespace velkoran::testing {

// The screen of the orders as the rules see it: what the clerk does as the test sets it,
// every reaction recorded. Its state display does the data side of the screen's: back to an
// unprinted order that was left with a warning.
class RulesScreen : public RecordingOrderScreen {
  public:
    RulesScreen() { Subscribe(); }

    bool orderPanel = true;
    bool orderSearch = false;
    bool productRefused = false;
    bool stockList = false;
    bool healthUnitChosen = false;
    QString attendant;

  protected:
    ClerkActivity Activity() const override {
        ClerkActivity clerk;
        clerk.EnteringOrders = orderPanel;
        clerk.SearchingOrders = orderSearch;
        clerk.ProductRefused = productRefused;
        clerk.ViewingStock = stockList;
        clerk.HealthUnitFromList = healthUnitChosen;
        clerk.Attendant = attendant;
        return clerk;
    }
    void ShowOrderState() override {
        RecordingOrderScreen::ShowOrderState();
        if (DM2 != nullptr)
            BeginOrderShow(*DM2);
    }
};

}  // namespace velkoran::testing
