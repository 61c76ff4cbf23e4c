#pragma once

#include <QString>
#include <QVariant>

namespace velkoran {

class TDataSet;
class TClientDataSet;

// A product name as the stock search compares it: lower case with a capital first letter,
// and the letter after "vitamina " in capitals too ("Vitamina C").
QString CapitalizeProductName(const QString& text);

// The cost of one sale unit: the register's cost divided by the units a pack holds, when it
// gives that number.
double UnitCost(double cost, double divisor);

// The unit an item is sold in: the sale unit, or the stock unit without one.
QString SaleUnit(const QString& saleUnit, const QString& unit);

// Copies the product's discount fields into the item: the maximum discount, and, when the
// product carries a discount percentage in DENSIDADE (above 0), the percentage marked "X".
// A failure here leaves only these fields untouched.
void CopyDiscountFields(const TDataSet& product, TClientDataSet& item);

// What a key in the product-entry edit asks for.
enum class EntryAction { None, Cancel, LookupByCode, SearchByDescription };
EntryAction ProductEntryAction(QChar key, const QString& text);

// What a key in the options grid asks for: Enter confirms, any other character cancels.
enum class OptionsAction { None, Confirm, Cancel };
OptionsAction OptionsGridAction(const QString& typed);

}  // namespace velkoran
