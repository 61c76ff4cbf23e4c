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
        EXPECT_EQ(setting.integer, setting.width == 0) << setting.label.data();
    }
}

// Only the repeated label stands twice; every other label names a setting of its own.
TEST(SettingDefinitions, OnlyOneLabelIsRepeated) {
    std::set<QLatin1StringView> labels;
    for (const SettingDefinition& setting : SettingDefinitions()) {
        labels.insert(setting.label);
    }
    EXPECT_EQ(labels.size(), 114u);
}

}  // namespace
}  // namespace velkoran
