#pragma once

#include <QLatin1StringView>

#include <span>

namespace velkoran {

// One recognised line label of "VELKORAN.INI". A text setting holds the value cut to width
// characters; an integer setting must hold a whole number.
struct SettingDefinition {
    QLatin1StringView label;  // exactly 48 characters, the colon last
    int width = 0;
    bool integer = false;
};

// All 115 labels in the order in which a line is tested against them; a setting's position in
// this list (from 1) is its number. A label may stand twice and then names one setting.
std::span<const SettingDefinition> SettingDefinitions();

}  // namespace velkoran
