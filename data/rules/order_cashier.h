#pragma once

namespace velkoran {

class TClientDataSet;
class TDM2;

// The cashier of a new order, when the settings show the cashier fields: the station's cashier
// (taken from the work area's CONFIG the first time) while the cashiers' table has it on duty
// now; when another cashier comes on duty sooner the user chooses between the two, and a
// change of cashier is stored in CONFIG for the station.
void ChooseOrderCashier(TDM2& dm2, TClientDataSet& orders);

}  // namespace velkoran
