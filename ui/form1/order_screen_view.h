#pragma once

#include "data/modules/order_screen.h"

#include <functional>

namespace velkoran {

class TForm1;

// The main window as the order screen the data-module rules talk to.
class OrderScreenView : public OrderScreen {
  public:
    // Whether the fiscal-printer settings keep the type of an order with a pre-sale number.
    using PreSaleLocksType = std::function<bool()>;

    OrderScreenView(TForm1& form, PreSaleLocksType preSaleLocksType);

    bool OrderPanelShowing() const override;
    bool OrderSearchShowing() const override;
    bool ItemEntryBusy() const override;
    bool StockListShowing() const override;
    bool HealthUnitChosenFromList() const override;

    void ShowOrderState() override;
    void EnableOrderButtons() override;
    void EnableOrderFields() override;
    void DisableOrderFields() override;
    void OpenProductEntry() override;
    void SetOrderTypeChoices(const QStringList& types) override;
    void ShowOrderNumber(const QString& text) override;
    void FocusOrderSearchButton() override;
    void RepaintItems() override;
    void ShowDeliveryPlace(bool atHealthUnit) override;

  private:
    TForm1& form_;
    PreSaleLocksType preSaleLocksType_;
};

}  // namespace velkoran
