#pragma once

#include "data/modules/tdm2.h"
#include "data/rules/work_area_orders.h"
#include "tests/integration/data/recording_order_screen.h"

namespace velkoran::testing {

// The order screen as the rules see it: panels shown as the test sets them, every call
// recorded. Its state display does the data side of the screen's: back to an unprinted order
// that was left with a warning.
class RulesScreen : public RecordingOrderScreen {
  public:
    RulesScreen() { InstallOrderScreen(this); }

    bool orderPanel = true;
    bool orderSearch = false;
    bool productRefused = false;
    bool stockList = false;
    bool healthUnitChosen = false;
    QString attendant;

    bool OrderPanelShowing() const override { return orderPanel; }
    bool OrderSearchShowing() const override { return orderSearch; }
    bool ProductEntryRefused() const override { return productRefused; }
    bool StockListShowing() const override { return stockList; }
    bool HealthUnitChosenFromList() const override { return healthUnitChosen; }
    QString AttendantText() const override { return attendant; }

    void ShowOrderState() override {
        calls << QStringLiteral("ShowOrderState");
        if (DM2 != nullptr)
            ReturnToUnprintedOrder(*DM2);
    }
    void OpenProductEntry() override { calls << QStringLiteral("OpenProductEntry"); }
    void ShowReversalPanel(bool visible) override {
        calls << QStringLiteral("ShowReversalPanel(%1)").arg(visible);
    }
    void ShowOrderNumber(const QString& text) override {
        calls << QStringLiteral("ShowOrderNumber(%1)").arg(text);
    }
    void ShowDeliveryPlace(bool atHealthUnit) override {
        calls << QStringLiteral("ShowDeliveryPlace(%1)").arg(atHealthUnit);
    }
    void SetOrderTypeChoices(const QStringList& types) override {
        calls << QStringLiteral("SetOrderTypeChoices(%1)").arg(types.join(','));
    }
    void DisableOrderFields() override { calls << QStringLiteral("DisableOrderFields"); }
    void EnableOrderFields() override { calls << QStringLiteral("EnableOrderFields"); }
    void SetScreenBackground(int colour) override {
        calls << QStringLiteral("SetScreenBackground(%1)").arg(colour);
    }
};

}  // namespace velkoran::testing
