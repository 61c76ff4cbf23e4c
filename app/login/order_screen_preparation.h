#pragma once

namespace velkoran {

class TForm1;

// Fills the order screen for the user who has just logged in: the order-type choices follow
// the default order type of the defaults table, the user's open orders are loaded, and the
// order buttons and fields are enabled.
void PrepareOrderScreen(TForm1& form);

// Loads into the work-area orders every open order (IMPORTADO "R" or empty) whose seller is
// CurrentUserName, whatever its station, ordered by station and number, and moves to the last
// one. The seller name is compared exactly as stored.
void LoadUserOrders();

}  // namespace velkoran
