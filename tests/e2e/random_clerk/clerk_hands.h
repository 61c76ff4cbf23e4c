#pragma once

#include "tests/e2e/random_clerk/clerk_step.h"

#include <QDate>

namespace velkoran {
class TForm1;
}

namespace velkoran::testing {

class ClerkPrompts;

// The clerk's hands and eyes on the order screen of the program running in this process: keys
// go where the focus is, clicks go to buttons that are there and enabled, as a clerk's would.
class ClerkHands {
  public:
    // `today` is the day of the program's clock, for the supervisor's code.
    ClerkHands(TForm1& form, ClerkPrompts& prompts, QDate today);

    // Does the action and tells what it saw; `lastClosed` is the order the clerk last saw close.
    ClerkStep Do(const ClerkAction& action, int lastClosed);

    // Lets the program do what the last key or click started, dialogs it opens being closed as
    // the clerk closes them (Esc).
    static void Settle();

  private:
    void OpenOrder();
    void TypeAndEnter(const QString& text, bool enter = true);
    void Quantity(const ClerkAction& action, ClerkStep& step);
    void Key(const ClerkAction& action, ClerkStep& step);
    void Close(ClerkStep& step);
    void LockCode(const ClerkAction& action, ClerkStep& step);
    void SearchOrders(const ClerkAction& action, int lastClosed);
    void HeaderField(const ClerkAction& action, ClerkStep& step);
    void OrderType(const ClerkAction& action);
    void Navigate(const ClerkAction& action);
    void FaoOk();
    // The order shown now; -1 for none.
    int Shown() const;
    bool CloseCanAct() const;

    TForm1& form_;
    ClerkPrompts& prompts_;
    QDate today_;
};

}  // namespace velkoran::testing
