#pragma once

namespace velkoran {

// What the data modules ask of the order screen. The screen installs itself; until it does,
// nothing is shown and the flags are only kept here, so the modules work without a window.
class OrderScreen {
  public:
    virtual ~OrderScreen() = default;

    // The order holds changes not yet printed or closed.
    virtual void SetOrderChanged(bool changed) = 0;
    virtual bool OrderChanged() const = 0;
    // The order's header fields were touched since the last post of the order.
    virtual void SetHeaderChanged(bool changed) = 0;
    virtual bool HeaderChanged() const = 0;
};

// The installed screen (not owned); nullptr puts the silent stand-in back.
void InstallOrderScreen(OrderScreen* screen);
OrderScreen& TheOrderScreen();

}  // namespace velkoran
