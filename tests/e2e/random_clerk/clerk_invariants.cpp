/*
 * Checks, after each action of a scripted clerk, a set of rules against snapshots of the work-area
 * and central tables, and reports each broken rule as a "rule: detail" line. Check runs the eight
 * rule methods in a fixed order on the snapshots taken before and after one step. Several rules
 * keep state from step to step, such as the numbers handed out, the texts typed, half-typed
 * quantities, and orders unlocked or closed, so each Check must follow the previous one. Rules
 * about the central database look only at the orders Touched reports as written since the start
 * snapshot.
 */
#include "tests/e2e/random_clerk/clerk_invariants.h"

#include "tests/e2e/random_clerk/clerk_vocabulary.h"

#include <cmath>
#include <functional>

namespace velkoran::testing {

namespace {

constexpr double kCent = 0.0051;

bool Same(double a, double b) {
    return std::fabs(a - b) < kCent;
}

// Formats an amount with two decimals for the messages, so 3.5 prints as "3.50".
QString Money(double value) {
    return QString::number(value, 'f', 2);
}

// The types whose closed items take their quantity out of the stock.
bool MovesStock(const QString& type) {
    return type == QLatin1String("Pedido") || type == QLatin1String("Repos");
}

const std::vector<ClerkItem>& ItemsOf(const std::map<int, std::vector<ClerkItem>>& items,
                                      int order) {
    // An order with no item rows gets this shared empty list, so callers can loop without checking
    // first.
    static const std::vector<ClerkItem> none;
    const auto found = items.find(order);
    return found == items.end() ? none : found->second;
}

// What the stock owes an order's items: "product/batch" and quantity, when its type moves
// stock.
std::map<QString, double> StockOwed(const std::map<int, ClerkOrder>& orders,
                                    const std::map<int, std::vector<ClerkItem>>& items, int order) {
    std::map<QString, double> owed;
    const auto found = orders.find(order);
    if (found == orders.end() || !MovesStock(found->second.type))
        return owed;
    // Items of the same product and batch add up under one key: two lines of 2 and 3 on the same
    // batch owe 5.
    for (const ClerkItem& item : ItemsOf(items, order))
        owed[item.product + u'/' + item.batch] += item.quantity;
    return owed;
}

// An order with no movements yields an empty map, so comparing snapshots treats "no rows" and
// "never moved" alike.
std::map<QString, double> MovedFor(const ClerkTables& tables, int order) {
    const auto found = tables.movedByOrder.find(order);
    return found == tables.movedByOrder.end() ? std::map<QString, double>() : found->second;
}

// Gives the order's type and its guarded header and items as one text, or an empty text when the
// order is not central; Touched compares these texts between snapshots.
QString Central(const ClerkTables& tables, int order) {
    const auto found = tables.centralOrders.find(order);
    if (found == tables.centralOrders.end())
        return {};
    return found->second.type + u' ' +
           ClerkTables::Guarded(found->second, ItemsOf(tables.centralItems, order));
}

QString ItemsText(const std::vector<ClerkItem>& items) {
    QStringList lines;
    for (const ClerkItem& item : items)
        lines << item.Guarded();
    // The lines are sorted, so two copies that hold the same items in a different line order
    // compare equal.
    lines.sort();
    return lines.join(QStringLiteral(", "));
}

// What a header text typed into an order is stored as. A prescriber's name that no professional
// has, typed into an order that names a registered number, is looked up by that number: the
// order takes the name registered under it.
QString StoredAs(const ClerkTables& now, const ClerkStep::TypedField& field) {
    // Only the MEDICO column of an order already in the work area is looked up; any other text is
    // expected to be stored exactly as typed.
    if (field.column != QLatin1String("MEDICO") || !now.workOrders.count(field.order))
        return field.text;
    // A name that some prescriber already has, compared without case, is kept as typed.
    for (const auto& [number, name] : now.prescribers) {
        if (name.compare(field.text, Qt::CaseInsensitive) == 0)
            return field.text;
    }
    // For example, a name no one has, typed into an order whose CRM is registered under "Silva",
    // is expected back as "Silva"; with an empty or unregistered CRM the typed text is expected.
    const QString number = now.workOrders.at(field.order).header.at(QStringLiteral("CRM"));
    const auto registered = now.prescribers.find(number);
    return number.isEmpty() || registered == now.prescribers.end() ? field.text
                                                                   : registered->second;
}

}  // namespace

ClerkInvariants::ClerkInvariants(const ClerkTables& start) : start_(start) {}

// An order missing from the start snapshot is compared with a total of -1, so a new order with any
// non-negative total counts as touched.
std::set<int> ClerkInvariants::Touched(const ClerkTables& now) const {
    std::set<int> touched;
    for (const auto& [order, row] : now.centralOrders) {
        if (Central(now, order) != Central(start_, order) ||
            MovedFor(now, order) != MovedFor(start_, order) ||
            !Same(row.total,
                  start_.centralOrders.count(order) ? start_.centralOrders.at(order).total : -1))
            touched.insert(order);
    }
    return touched;
}

QStringList ClerkInvariants::Check(const ClerkTables& before, const ClerkTables& now,
                                   const ClerkStep& step) {
    QStringList broken;
    // Recording the unlock before the rules run lets CheckLock accept changes made in the same
    // step that gave the code.
    if (step.codeGivenFor)
        unlocked_.insert(*step.codeGivenFor);
    // The order matters: CheckTypedValues records this step's typed texts before CheckClose
    // compares them with a closing order, and CheckNumbers updates the opening state first.
    const std::function<void()> rules[] = {
        [&] { CheckNumbers(before, now, step, broken); },
        [&] { CheckTypedValues(before, now, step, broken); },
        [&] { CheckClose(before, now, step, broken); },
        [&] { CheckClosedOrders(now, broken); },
        [&] { CheckStock(now, broken); },
        [&] { CheckLock(before, now, broken); },
        [&] { CheckUnits(now, broken); },
        [&] { CheckWorkAreaTotals(before, now, step, broken); },
    };
    for (const auto& rule : rules) {
        rule();
        // Each rule counts once per step, so a run of 10 steps reports 80 checks.
        ++checks_;
    }
    return broken;
}

// Only "&Abrir Pedido" makes an order; a closed order brought back keeps its number. A number
// is handed out once, is no central order's, and is kept in the numbering table.
void ClerkInvariants::CheckNumbers(const ClerkTables& before, const ClerkTables& now,
                                   const ClerkStep& step, QStringList& broken) {
    // An order still being opened is stored when the next "&Abrir Pedido" starts another: one
    // step may store the order of an earlier opening and start its own.
    int opening = (opening_ ? 1 : 0) + (step.action.kind == ClerkAction::Kind::OpenOrder ? 1 : 0);
    for (const auto& [order, row] : now.workOrders) {
        if (before.workOrders.count(order))
            continue;
        // A new work order counts as freshly opened only if its number was not handed out before,
        // was not a central order, and was not in the work area at the start.
        if (opening > 0 && !opened_.count(order) && !before.centralOrders.count(order) &&
            !start_.workOrders.count(order)) {
            opened_.insert(order);
            --opening;
            // Each accepted number uses up one opening, and it must already appear in the
            // numbering table.
            if (!now.numbering.count(order))
                broken
                    << QStringLiteral("number not kept: order %1 is not in NUMPEDIDOS").arg(order);
            continue;
        }
        // An order that was central and still is came back from the central database, which needs
        // no opening.
        if (before.centralOrders.count(order) && now.centralOrders.count(order))
            continue;
        broken << QStringLiteral(
                      "phantom order: order 01.%1 (%2) appeared in the work area "
                      "without \"&Abrir Pedido\" and is no central order")
                      .arg(order)
                      .arg(row.header.at(QStringLiteral("NOME")));
    }
    // The order shown and not stored yet is the one being opened.
    opening_ = opening > 0 && step.shownAfter >= 0 && !now.workOrders.count(step.shownAfter);
    // An order that leaves the work area with no items is not reported; one with items must turn
    // up among the central orders.
    for (const auto& [order, row] : before.workOrders) {
        if (now.workOrders.count(order) || ItemsOf(before.workItems, order).empty() ||
            now.centralOrders.count(order))
            continue;
        broken << QStringLiteral(
                      "order lost: order 01.%1 left the work area with its items "
                      "and never reached the central database")
                      .arg(order);
    }
}

// A quantity is stored as typed, or refused with a message and the old one kept; a header
// text typed into an order reaches the central copy when that order closes.
void ClerkInvariants::CheckTypedValues(const ClerkTables& before, const ClerkTables& now,
                                       const ClerkStep& step, QStringList& broken) {
    // An order new to the work area starts with no recorded texts, so texts from an earlier order
    // with the same number are not expected.
    for (const auto& [order, row] : now.workOrders) {
        if (!before.workOrders.count(order))
            typed_.erase(order);
    }
    // A focused header cell left by any other action drops what was recorded for that column of
    // the shown order.
    if (!step.focusedColumn.isEmpty() && step.action.kind != ClerkAction::Kind::HeaderField)
        typed_[step.shownBefore].erase(step.focusedColumn);
    if (step.field) {
        // A typed text is recorded as expected only when the program said nothing; any message may
        // mean a refusal, so the expectation is dropped.
        if (step.seen.isEmpty())
            typed_[step.field->order][step.field->column] = StoredAs(now, *step.field);
        else
            typed_[step.field->order].erase(step.field->column);
    }
    if (step.quantity && step.action.halfTyped) {
        const auto& q = *step.quantity;
        const ExpectedQuantity expected = ExpectedQuantityOf(q.text);
        // Only a number the next post stores as typed may be stored without a word: a 0 too,
        // which the close refuses.
        if (expected.number && expected.value >= 0 && expected.value <= 1000000)
            halfTyped_[{q.order, q.line}] = expected.value;
        else
            halfTyped_.erase({q.order, q.line});
    }
    if (step.quantity && !step.action.halfTyped) {
        const auto& q = *step.quantity;
        // The half-typed value counts only for this post; it is cleared whatever the outcome.
        const auto pending = halfTyped_.find({q.order, q.line});
        const double halfTyped = pending != halfTyped_.end() ? pending->second : -1;
        halfTyped_.erase({q.order, q.line});
        const ClerkItem* was = nullptr;
        const ClerkItem* is = nullptr;
        // The last item with the typed line number in each snapshot is taken; a line absent before
        // uses its current quantity as the old one, so a new line counts as kept.
        for (const ClerkItem& item : ItemsOf(before.workItems, q.order))
            was = item.line == q.line ? &item : was;
        for (const ClerkItem& item : ItemsOf(now.workItems, q.order))
            is = item.line == q.line ? &item : is;
        if (is != nullptr) {
            const ExpectedQuantity expected = ExpectedQuantityOf(q.text);
            const double old = was != nullptr ? was->quantity : is->quantity;
            double ofProduct = 0;
            // Adds up every line of the typed product, since after a message the program may have
            // placed the quantity across lines, e.g. typed 5 stored as 2 and 3.
            for (const ClerkItem& item : ItemsOf(now.workItems, q.order))
                ofProduct += item.product == q.product ? item.quantity : 0;
            const bool told = !step.seen.isEmpty();
            const bool kept = Same(is->quantity, old) || Same(is->quantity, halfTyped);
            // A number above 1000000 is never an item's: it is refused with its message.
            const bool taken =
                expected.number && expected.value <= 1000000 &&
                (Same(is->quantity, expected.value) || (told && Same(ofProduct, expected.value)));
            // For example, "4" typed with no message but stored as 3 breaks the rule, while "abc"
            // with the old 3 kept passes, and so does a refused "4" with a message and 3 kept.
            if (!(taken || (told && kept) || (!expected.number && kept)))
                broken << QStringLiteral(
                              "typed value not stored: quantity \"%1\" typed for "
                              "item %2 of order 01.%3 is stored as %4 (was %5), "
                              "messages: [%6]")
                              .arg(q.text)
                              .arg(q.line)
                              .arg(q.order)
                              .arg(is->quantity)
                              .arg(old)
                              .arg(step.seen.join(QStringLiteral(" | ")));
        }
    }
}

// The close: pressed while it can act on an order with items, it closes the order or says why
// not; the order that left the work area for the central database took what the clerk typed
// into it.
void ClerkInvariants::CheckClose(const ClerkTables& before, const ClerkTables& now,
                                 const ClerkStep& step, QStringList& broken) {
    const int shown = step.shownBefore;
    // The shown order closed when it left the work area and appeared among the central orders in
    // the same step; a shownBefore of -1 never counts.
    const bool closed = shown >= 0 && before.workOrders.count(shown) &&
                        !now.workOrders.count(shown) && now.centralOrders.count(shown);
    // A close press is reported only when nothing explains it: no close, no message, no refusal
    // panel, and the order had items; an order with no items is allowed to stay.
    if (step.closePressed && !closed && step.seen.isEmpty() && !step.refusalPanelAfter &&
        !ItemsOf(before.workItems, shown).empty())
        broken << QStringLiteral(
                      "close did nothing: \"&Fechar Pedido\" pressed on order 01.%1 "
                      "neither closed it nor said why")
                      .arg(shown);
    // Every order that moved from the work area to the central database in this step counts as a
    // close, whether or not the close button was pressed.
    for (const auto& [order, row] : before.workOrders) {
        if (now.workOrders.count(order) || !now.centralOrders.count(order))
            continue;
        lastClosed_ = order;
        ++closes_;
        const ClerkOrder& central = now.centralOrders.at(order);
        for (const auto& [column, text] : typed_[order]) {
            // A typed column missing from the central header compares as an empty text; texts are
            // compared without regard to case.
            const QString stored = central.header.count(column) ? central.header.at(column) : "";
            if (stored.compare(text, Qt::CaseInsensitive) != 0)
                broken << QStringLiteral(
                              "typed value not stored: %1 \"%2\" typed into order "
                              "01.%3 closed as \"%4\"")
                              .arg(column, text)
                              .arg(order)
                              .arg(stored);
        }
        // Dropping the order's texts once it closes means a later reopening starts with no
        // expectations.
        typed_.erase(order);
    }
}

// Every order the run closed totals its items, each item at least 0.01.
void ClerkInvariants::CheckClosedOrders(const ClerkTables& now, QStringList& broken) {
    for (const int order : Touched(now)) {
        const ClerkOrder& row = now.centralOrders.at(order);
        double sum = 0;
        for (const ClerkItem& item : ItemsOf(now.centralItems, order)) {
            sum += item.total;
            // The 1e-9 slack lets a quantity stored as 0.00999999 still count as 0.01.
            if (item.quantity < 0.01 - 1e-9)
                broken << QStringLiteral(
                              "item below 0.01: item %1 (%2) of closed order 01.%3 "
                              "has quantity %4")
                              .arg(item.line)
                              .arg(item.product)
                              .arg(order)
                              .arg(item.quantity);
            // Each item's total must equal quantity times price within the cent tolerance, e.g. 3
            // x 2.50 must total 7.50.
            if (!Same(item.total, item.quantity * item.price))
                broken << QStringLiteral(
                              "closed totals wrong: item %1 of order 01.%2 totals "
                              "%3 for %4 x %5")
                              .arg(item.line)
                              .arg(order)
                              .arg(Money(item.total), Money(item.quantity), Money(item.price));
        }
        if (!Same(row.total, sum))
            broken << QStringLiteral("closed totals wrong: order 01.%1 totals %2, its items %3")
                          .arg(order)
                          .arg(Money(row.total), Money(sum));
    }
}

// For every batch, its balance moved as its movements did; movements are on real batches; a
// closed order's movements add up to its items of a type that moves stock, on real batches.
void ClerkInvariants::CheckStock(const ClerkTables& now, QStringList& broken) {
    // Batches come from both the balances and the movements, so a movement on a batch with no
    // balance row is still found.
    std::set<QString> batches;
    for (const auto& [batch, balance] : now.balance)
        batches.insert(batch);
    for (const auto& [batch, moved] : now.movedByBatch)
        batches.insert(batch);
    for (const QString& batch : batches) {
        if (!now.balance.count(batch)) {
            broken << QStringLiteral("movement on no batch: %1 moved on batch \"%2\"")
                          .arg(now.movedByBatch.at(batch))
                          .arg(batch);
            continue;
        }
        const auto value = [&batch](const std::map<QString, double>& map) {
            const auto found = map.find(batch);
            return found == map.end() ? 0.0 : found->second;
        };
        // Both changes are measured from the start of the run, so a batch that lost 3 units needs
        // movements adding +3, since outgoing stock is counted as positive.
        const double balanceChange = value(now.balance) - value(start_.balance);
        const double moved = value(now.movedByBatch) - value(start_.movedByBatch);
        if (!Same(balanceChange, -moved))
            broken << QStringLiteral(
                          "stock not conserved: batch %1 changed by %2 while its "
                          "movements add %3")
                          .arg(batch)
                          .arg(balanceChange)
                          .arg(moved);
    }
    for (const int order : Touched(now)) {
        // A cancelled order's stock goes back only when the clerk agrees to the reversal.
        if (!MovesStock(now.centralOrders.at(order).type))
            continue;
        const std::map<QString, double> owed =
            StockOwed(now.centralOrders, now.centralItems, order);
        const std::map<QString, double> moved = MovedFor(now, order);
        // Keys from both sides are compared, and a key present on only one side counts as 0 on the
        // other, so an extra movement is caught as well as a missing one.
        std::set<QString> keys;
        for (const auto& [key, quantity] : owed)
            keys.insert(key);
        for (const auto& [key, quantity] : moved)
            keys.insert(key);
        // MOVEST counts what left the stock as a positive quantity.
        for (const QString& key : keys) {
            const double due = owed.count(key) ? owed.at(key) : 0;
            const double out = moved.count(key) ? moved.at(key) : 0;
            if (!Same(due, out))
                broken << QStringLiteral(
                              "closed item without its movement: order 01.%1 (%2) "
                              "owes %3 of %4, its movements %5")
                              .arg(order)
                              .arg(now.centralOrders.at(order).type)
                              .arg(due)
                              .arg(key)
                              .arg(out);
        }
        // Each item of a closed order that moves stock must name a batch that has a balance row.
        for (const ClerkItem& item : ItemsOf(now.centralItems, order)) {
            if (!now.balance.count(item.batch))
                broken << QStringLiteral(
                              "closed item on no batch: item %1 (%2) of order 01.%3 "
                              "closed on batch \"%4\"")
                              .arg(item.line)
                              .arg(item.product)
                              .arg(order)
                              .arg(item.batch);
        }
    }
}

// A closed order changes only after the supervisor's code, in the work area and in the central
// database; until then its two copies agree.
void ClerkInvariants::CheckLock(const ClerkTables& before, const ClerkTables& now,
                                QStringList& broken) {
    for (const auto& [order, row] : now.workOrders) {
        // An order that is open or unlocked loses its recorded content, so if it closes again its
        // content is recorded afresh.
        if (!row.closed() || unlocked_.count(order)) {
            closedInWorkArea_.erase(order);
            continue;
        }
        const QString content = ClerkTables::Guarded(row, ItemsOf(now.workItems, order));
        const auto seen = closedInWorkArea_.find(order);
        if (seen == closedInWorkArea_.end()) {
            // The first time a closed order is seen in the work area, its content becomes the
            // reference that later steps are compared with.
            closedInWorkArea_[order] = content;
        } else if (seen->second != content) {
            broken << QStringLiteral(
                          "closed order changed without the code: order 01.%1 was "
                          "\"%2\", is \"%3\"")
                          .arg(order)
                          .arg(seen->second, content);
            // The new content replaces the old one, so a single change is reported once and not on
            // every later step.
            seen->second = content;
        }
        // The work-area and central copies are compared by their sorted item texts, so line order
        // does not matter.
        if (now.centralOrders.count(order) &&
            ItemsText(ItemsOf(now.centralItems, order)) != ItemsText(ItemsOf(now.workItems, order)))
            broken << QStringLiteral(
                          "closed copies disagree: order 01.%1 holds \"%2\" in the "
                          "work area and \"%3\" in the central database")
                          .arg(order)
                          .arg(ItemsText(ItemsOf(now.workItems, order)),
                               ItemsText(ItemsOf(now.centralItems, order)));
    }
    // Each central order that was closed in the previous snapshot must keep its header and items
    // unchanged unless its code was given; an order that disappears is not reported here.
    for (const auto& [order, row] : before.centralOrders) {
        if (!row.closed() || unlocked_.count(order) || !now.centralOrders.count(order))
            continue;
        const QString was = ClerkTables::Guarded(row, ItemsOf(before.centralItems, order));
        const QString is =
            ClerkTables::Guarded(now.centralOrders.at(order), ItemsOf(now.centralItems, order));
        if (was != is)
            broken << QStringLiteral(
                          "closed order changed without the code: central order "
                          "01.%1 was \"%2\", is \"%3\"")
                          .arg(order)
                          .arg(was, is);
    }
}

// An item's unit is its product's sale unit.
void ClerkInvariants::CheckUnits(const ClerkTables& now, QStringList& broken) {
    const auto check = [&](const std::map<int, std::vector<ClerkItem>>& items, const char* where) {
        for (const auto& [order, list] : items) {
            for (const ClerkItem& item : list) {
                const auto unit = now.units.find(item.product);
                // Products with no known unit, and products whose code starts with "FAO", are
                // skipped.
                if (unit == now.units.end() || item.product.startsWith(QLatin1String("FAO")) ||
                    item.unit == unit->second)
                    continue;
                broken << QStringLiteral(
                              "unit not the product's: item %1 (%2) of order 01.%3 "
                              "in the %4 has unit \"%5\", the product's is \"%6\"")
                              .arg(item.line)
                              .arg(item.product)
                              .arg(order)
                              .arg(QLatin1String(where), item.unit, unit->second);
            }
        }
    };
    // Every work-area item is checked, but in the central database only the items of orders the
    // run wrote.
    check(now.workItems, "work area");
    std::map<int, std::vector<ClerkItem>> closed;
    for (const int order : Touched(now))
        closed[order] = ItemsOf(now.centralItems, order);
    check(closed, "central database");
}

// With nothing being typed, an item whose quantity was stored anew totals it, and its order its
// items.
void ClerkInvariants::CheckWorkAreaTotals(const ClerkTables& before, const ClerkTables& now,
                                          const ClerkStep& step, QStringList& broken) {
    // Totals are checked only on a settled step, since they may lag while a value is still being
    // typed.
    if (!step.settled)
        return;
    for (const auto& [order, row] : now.workOrders) {
        bool changed = false;
        double sum = 0;
        for (const ClerkItem& item : ItemsOf(now.workItems, order)) {
            sum += item.total;
            for (const ClerkItem& was : ItemsOf(before.workItems, order)) {
                // An item counts as changed only when a line of the same number held a different
                // quantity before; a line that was added has no match, so it sets off no check.
                if (was.line != item.line || Same(was.quantity, item.quantity))
                    continue;
                changed = true;
                if (!Same(item.total, item.quantity * item.price))
                    broken << QStringLiteral(
                                  "stale totals in the work area: item %1 of order "
                                  "01.%2 totals %3 for %4 x %5")
                                  .arg(item.line)
                                  .arg(order)
                                  .arg(Money(item.total), Money(item.quantity), Money(item.price));
            }
        }
        // The order total is checked only when some item changed, e.g. items totalling 7.50 and
        // 2.00 need an order total of 9.50.
        if (changed && !Same(row.total, sum))
            broken << QStringLiteral(
                          "stale totals in the work area: order 01.%1 totals %2, its "
                          "items %3")
                          .arg(order)
                          .arg(Money(row.total), Money(sum));
    }
}

}  // namespace velkoran::testing
