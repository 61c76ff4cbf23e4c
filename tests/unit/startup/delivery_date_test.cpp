/*
 * Checks DeliveryDateRule. On a Friday with a nonzero after-Friday count it adds that count, and
 * otherwise it adds the weekday count. It then keeps the later of this candidate and the stored
 * date and moves a Sunday result to Monday.
 */
#include "app/startup/delivery_date.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

// December 2026: the 7th is a Monday, the 10th a Thursday, the 11th a Friday, the 13th a
// Sunday.
QDate december(int day) {
    return QDate(2026, 12, day);
}

TEST(DeliveryDateRule, WeekdayDaysAndStoredDate) {
    struct Case {
        const char* name;
        QDate today;
        int afterFriday;
        int monToThu;
        QDate stored;
        QDate expected;
    };
    // For example, Thursday the 10th plus 3 lands on Sunday the 13th and becomes Monday the 14th.
    // A Saturday result such as the 12th is not moved.
    const Case cases[] = {
        {"Friday takes the days after Friday", december(11), 3, 1, december(1), december(14)},
        {"Thursday lands on Sunday, moved to Monday", december(10), 0, 3, december(1),
         december(14)},
        {"Friday without days after Friday takes the weekday days", december(11), 0, 1, december(1),
         december(12)},
        {"Saturday takes the weekday days", december(12), 3, 1, december(1), december(14)},
        {"a stored date two weeks ahead stays", december(7), 3, 1, december(24), december(24)},
        {"a later stored date on a Sunday still moves", december(7), 3, 1, december(27),
         december(28)},
        {"the candidate equal to the stored date keeps it", december(7), 3, 2, december(9),
         december(9)},
        {"no stored date takes the candidate", december(7), 3, 2, QDate(), december(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeliveryDateRule(c.today, c.afterFriday, c.monToThu, c.stored), c.expected);
    }
}

}  // namespace
}  // namespace velkoran
