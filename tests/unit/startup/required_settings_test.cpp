/*
 * OrderSearchDaysText on a NumberSetting keeps a positive day count as text and turns zero or a
 * negative count into 365; an empty setting or one that is not a number throws EConvertError.
 */
#include "app/startup/required_settings.h"

#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "tests/support/qt_printers.h"
#include "tests/support/settings_change.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

TEST(RequiredSettings, OrderSearchDays) {
    const std::pair<const char*, const char*> cases[] = {
        {"30", "30"}, {"1", "1"}, {"0", "365"}, {"-5", "365"}};
    for (const auto& [setting, expected] : cases) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(OrderSearchDaysText(NumberSetting(setting)), QLatin1String(expected));
    }
    EXPECT_THROW(OrderSearchDaysText(NumberSetting("")), EConvertError);
    EXPECT_THROW(OrderSearchDaysText(NumberSetting("trinta")), EConvertError);
}

}  // namespace
}  // namespace velkoran
