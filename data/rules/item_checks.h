#pragma once

class QString;

namespace velkoran {

// The smallest quantity an item may have.
inline constexpr double kMinimumItemQuantity = 0.01;

class TClientDataSet;

// A quantity the order cannot keep as typed on the current item (above 1000000, or finer than
// the cents the closed order keeps) is refused with a message and the item takes back the one
// it had. True when refused.
bool RefuseUnstorableQuantity(TClientDataSet& items);

// The current item of the work area once its quantity was typed: the product's controlled mark,
// a quantity it cannot keep refused (the item keeps the one it had), the balance of the batch it
// names, the agreement's discount for the product's class and the order's totals. False when
// the quantity was refused.
bool CheckItemQuantity();

// The batch the current item names, checked against its quantity: an item whose batch falls
// short takes the first batch of its product that holds the whole quantity.
void CheckBatchBalance();

// The discount the order's agreement gives the product class family (empty: none).
void ApplyConvenioClassDiscount(const QString& family);

// Deletes the items of the current order that have no description and goes back to the item
// that was current.
void RemoveBlankItems();

}  // namespace velkoran
