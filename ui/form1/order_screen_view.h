#pragma once

namespace velkoran {

class TForm1;
struct ClerkActivity;
struct OrderHeading;

// The main window as the screen of the orders: while it lives it answers what the clerk is
// doing, follows the events of the order datasets and takes back the controls the panels
// over it hand back.
class OrderScreenView {
  public:
    explicit OrderScreenView(TForm1& form);
    ~OrderScreenView();
    OrderScreenView(const OrderScreenView&) = delete;
    OrderScreenView& operator=(const OrderScreenView&) = delete;

  private:
    ClerkActivity Activity() const;
    void ShowHeading(const OrderHeading& heading);
    // The panel that says an item's stock is being put back, while that runs.
    void ShowReversal(bool running);
    // The state of the current order, its fields open or closed to the clerk's changes.
    void ShowOrderWithFields();

    TForm1& form_;
};

}  // namespace velkoran
