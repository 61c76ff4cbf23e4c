#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;
struct PrescriberLookup;
struct PrescriberScreen;

// What the order screen remembers of its prescriber-name field: the order (station and
// number) on which the field was last entered, whether it was entered, and whether the clerk
// typed in it since.
class NameFieldMemory {
  public:
    // The name field was entered on the current order.
    void Enter(const TClientDataSet& order);
    // The name's text changed: typing on the remembered order marks it typed; a change that
    // comes with another order only remembers that order.
    void Changed(const TClientDataSet& order);

    bool entered = false;
    bool typed = false;

  private:
    // Remembers the current order of the work-area orders.
    void StoreOrder(const TClientDataSet& order);
    bool IsStored(const TClientDataSet& order) const;

    QString station_;
    QString number_;
};

// Entering the name field (not locked): the memory and the saved name are updated.
void EnterNameField(const TClientDataSet& order, PrescriberScreen& screen);

// Esc in the name field. While the order is unpaid (no DataPagamento) the saved name comes
// back and the key is consumed (true); on a paid order nothing happens (false).
bool EscapeInNameField(const TClientDataSet& order, PrescriberScreen& screen);

// Leaving the name field (not locked). With no registration number the lookup runs only when
// the clerk typed in the field since entering it; with a number, only when the header changed.
void LeaveNameField(PrescriberLookup& lookup);

}  // namespace velkoran
