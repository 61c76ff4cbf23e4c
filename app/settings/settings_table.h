#pragma once

#include <QLatin1StringView>
#include <QString>

#include <span>

namespace velkoran {

// One recognised line label of "VELKORAN.INI" and where its value goes. A text setting holds
// the value cut to width characters; an integer setting holds its integer value and, when
// found is set, raises that flag.
struct SettingDefinition {
    QLatin1StringView label;  // exactly 48 characters, the colon last
    QString* text = nullptr;
    int width = 0;
    int* number = nullptr;
    bool* found = nullptr;
};

// All 115 labels in the order in which a line is tested against them. A label may stand
// twice and then both entries hold the same setting.
std::span<const SettingDefinition> SettingDefinitions();

// Every setting back to its starting state: texts empty, integers 0, flags down.
void ClearSettings();

}  // namespace velkoran
