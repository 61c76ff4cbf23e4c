/*
 * Pure helpers for item entry: the casing of a product name, an item's unit cost and sale unit,
 * copying a product's discount fields into an item row, and turning keys typed in the
 * product-entry edit and the options grid into actions. Only CopyDiscountFields touches datasets;
 * the others compute from their arguments alone.
 */
#include "data/rules/item_rules.h"

#include "framework/client_dataset.h"
#include "platform/exceptions.h"

namespace velkoran {

namespace {

constexpr QChar kEnter = QChar(13);
constexpr QChar kEscape = QChar(27);

}  // namespace

QString CapitalizeProductName(const QString& text) {
    QString name = text.toLower();
    if (name.isEmpty())
        return name;
    name[0] = name[0].toUpper();
    // The test runs on the lowered text, so "VITAMINA C" becomes "Vitamina C", because index 9 is
    // the letter after the space; a name under ten characters is left as is.
    if (name.left(8).toLower() == QLatin1String("vitamina") && name.size() >= 10)
        name[9] = name[9].toUpper();
    return name;
}

double UnitCost(double cost, double divisor) {
    // A zero divisor leaves the cost whole; cost 12 over 4 gives 3.
    return divisor != 0 ? cost / divisor : cost;
}

QString SaleUnit(const QString& saleUnit, const QString& unit) {
    return saleUnit.isEmpty() ? unit : saleUnit;
}

void CopyDiscountFields(const TDataSet& product, TClientDataSet& item) {
    try {
        item.FieldByName(QStringLiteral("DESCMAX"))
            .SetValue(product.FieldByName(QStringLiteral("DESCONTO")).Value());
        const double percentage = product.FieldByName(QStringLiteral("DENSIDADE")).AsFloat();
        if (percentage > 0) {
            item.FieldByName(QStringLiteral("DESCPRO")).SetAsString(QStringLiteral("X"));
            item.FieldByName(QStringLiteral("DESCPERC")).SetAsFloat(percentage);
        }
    } catch (const Exception&) {
        // The discount is the clerk's to give by hand then; the item goes in all the same.
    }
}

EntryAction ProductEntryAction(QChar key, const QString& text) {
    if (key == kEscape || (key == kEnter && text.isEmpty()))
        return EntryAction::Cancel;
    if (key != kEnter)
        return EntryAction::None;
    // Enter on "7891" looks up by code; Enter on "dipirona" searches by description.
    return text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')
               ? EntryAction::LookupByCode
               : EntryAction::SearchByDescription;
}

OptionsAction OptionsGridAction(const QString& typed) {
    if (typed.isEmpty())
        return OptionsAction::None;
    return typed.at(0) == kEnter ? OptionsAction::Confirm : OptionsAction::Cancel;
}

}  // namespace velkoran
