#pragma once

#include <QVariant>

namespace velkoran {

class TClientDataSet;
class TDM2;

// A new order of the work area. The guards run before the row is started and record their
// refusal; the row, once started, is cancelled when one was recorded, and otherwise gets the
// defaults of the work area and the next order number of the station.
void NewOrderGuards(TDM2& dm2, TClientDataSet& orders);
void NewOrderDefaults(TDM2& dm2, TClientDataSet& orders);

// Starts a new order: the one road by which the dataset makes a row of the work area's
// orders (the restored orders and the orders of orphaned items are written directly). Any
// other insert is aborted silently by the guards.
void AppendNewOrder(TClientDataSet& orders);

// The first form of payment of the payment table, and that form into the new order.
QVariant FirstPaymentForm();
void SetFirstPaymentForm(TClientDataSet& orders);

// "VetF" character 2 is "1" once the order has been closed, which the guards take as printed.
bool OrderClosed(const TClientDataSet& orders);
// An order or a restocking, the types that must be printed and that move stock.
bool OrderOrRestocking(const TClientDataSet& orders);

}  // namespace velkoran
