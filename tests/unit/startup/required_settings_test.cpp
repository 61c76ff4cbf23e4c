#include "app/startup/required_settings.h"

#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

IntegerText Setting(const char* text) {
    IntegerText setting{QLatin1String(text), std::nullopt};
    try {
        setting.Number = StrToInt(setting.Text);
    } catch (const EConvertError&) {
    }
    return setting;
}

TEST(RequiredSettings, OrderSearchDays) {
    const std::pair<const char*, const char*> cases[] = {
        {"30", "30"}, {"1", "1"}, {"0", "365"}, {"-5", "365"}};
    for (const auto& [setting, expected] : cases) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(OrderSearchDaysText(Setting(setting)), QLatin1String(expected));
    }
    EXPECT_THROW(OrderSearchDaysText(Setting("")), EConvertError);
    EXPECT_THROW(OrderSearchDaysText(Setting("trinta")), EConvertError);
}

}  // namespace
}  // namespace velkoran
