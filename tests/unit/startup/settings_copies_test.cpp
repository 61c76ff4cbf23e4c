/*
 * Covers the text-based settings helpers: the order search days, with the same rules as for a
 * number setting, an integer setting with a fallback, and the order number mask.
 */
#include "app/startup/settings_copies.h"

#include "platform/exceptions.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

TEST(SettingsCopies, OrderSearchDays) {
    const std::pair<const char*, const char*> cases[] = {
        {"30", "30"}, {"1", "1"}, {"0", "365"}, {"-5", "365"}};
    for (const auto& [setting, expected] : cases) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(OrderSearchDaysText(QLatin1String(setting)), QLatin1String(expected));
    }
    EXPECT_THROW(OrderSearchDaysText(QString()), EConvertError);
    EXPECT_THROW(OrderSearchDaysText(QStringLiteral("trinta")), EConvertError);
}

// Empty or non-numeric text gives the fallback 5, while a negative number such as -2 is returned
// as it is.
TEST(SettingsCopies, IntegerSettingFallsBackWhenEmptyOrNoNumber) {
    const std::pair<const char*, int> cases[] = {{"15", 15}, {"", 5}, {"cinco", 5}, {"-2", -2}};
    for (const auto& [setting, expected] : cases) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(IntegerSettingOr(QLatin1String(setting), 5), expected);
    }
}

// The first two characters are dropped: six zeros give four, and a one-character mask gives an
// empty one.
TEST(SettingsCopies, OrderNumberMaskStartsAtTheThirdCharacter) {
    EXPECT_EQ(OrderNumberMaskOf(QStringLiteral("000000")), "0000");
    EXPECT_EQ(OrderNumberMaskOf(QStringLiteral("9")), "");
}

}  // namespace
}  // namespace velkoran
