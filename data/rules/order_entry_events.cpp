/*
 * Keeps one function-local static set of subscriptions and answers the activity query with
 * all-false defaults when nobody subscribed.
 */
#include "data/rules/order_entry_events.h"

namespace velkoran {

OrderEntryEvents& OrderEntryListeners() {
    static OrderEntryEvents listeners;
    return listeners;
}

ClerkActivity CurrentClerkActivity() {
    const OrderEntryEvents& listeners = OrderEntryListeners();
    return listeners.Activity ? listeners.Activity() : ClerkActivity{};
}

}  // namespace velkoran
