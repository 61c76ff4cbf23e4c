#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

class TDM2;

// The order-type combo of the order screen: its choices and the text it shows.
struct OrderTypeCombo {
    QStringList Items;
    QString Text;
};

// What a type change leaves: the combo to show, and whether the change went through, after
// which the clerk goes on from the order search button.
struct OrderTypeChangeResult {
    OrderTypeCombo Combo;
    bool Made = false;
};

// What a change of the current order's type does, for the combo's handlers: the screen
// passes the combo in and shows what it gets back.
class OrderTypeChange {
  public:
    // Entering the combo: the type the change starts from. The combo takes the focus before
    // any choice, so this comes first.
    void Enter(const QString& text);
    // Leaving it after a change: the current item is posted and put back in edit.
    void Exit(TDM2& dm2, const QString& text) const;
    // A type chosen in the combo goes to the order; the change starts from the type the order
    // holds. A cancellation is asked for, and refused
    // or not confirmed it puts back the type the change started from; the dates are stamped
    // again when the site says so; a confirmed (closed or pre-sold) order cannot become a
    // quote; cancelling a closed order or restocking offers to put its stock back, which goes
    // back when the cancellation is closed.
    OrderTypeChangeResult Change(TDM2& dm2, const OrderTypeCombo& combo);

    // The first five characters of the type on entry.
    QString PreviousOrderType() const { return previous_; }

  private:
    OrderTypeCombo Undo(TDM2& dm2, const OrderTypeCombo& combo) const;

    QString previous_;
    QString previousType_;
};

}  // namespace velkoran
