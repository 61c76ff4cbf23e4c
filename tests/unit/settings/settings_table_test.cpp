#include "app/settings/settings_table.h"

#include <gtest/gtest.h>

#include <set>

namespace velkoran {
namespace {

TEST(SettingDefinitions, EveryLabelFillsColumns1To48AndEndsWithAColon) {
    const auto definitions = SettingDefinitions();
    ASSERT_EQ(definitions.size(), 115u);
    for (const SettingDefinition& setting : definitions) {
        EXPECT_EQ(setting.label.size(), 48) << setting.label.data();
        EXPECT_TRUE(setting.label.endsWith(u':')) << setting.label.data();
        EXPECT_NE(setting.text == nullptr, setting.number == nullptr) << setting.label.data();
    }
}

// A label that stands twice in the list names one setting; every other label has its own.
TEST(SettingDefinitions, OnlyTheRepeatedLabelSharesItsSetting) {
    std::set<const void*> places;
    std::set<QLatin1StringView> labels;
    for (const SettingDefinition& setting : SettingDefinitions()) {
        const void* place = setting.text != nullptr ? static_cast<const void*>(setting.text)
                                                    : static_cast<const void*>(setting.number);
        const bool newPlace = places.insert(place).second;
        const bool newLabel = labels.insert(setting.label).second;
        EXPECT_EQ(newPlace, newLabel) << setting.label.data();
    }
    EXPECT_EQ(labels.size(), 114u);
}

}  // namespace
}  // namespace velkoran
