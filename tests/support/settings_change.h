#pragma once

#include "data/settings/site_settings.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"

#include <functional>

namespace velkoran {

// Changes the site settings in force as a test needs them; the change holds until the next
// one, or until a fixture puts the settings of an empty file back.
inline void ChangeSettings(const std::function<void(SiteSettings&)>& change) {
    SiteSettings settings = Settings();
    change(settings);
    UseSettings(std::move(settings));
}

// A number setting as the file gives it: the text, and its number when the text is one.
inline IntegerText NumberSetting(const char* text) {
    IntegerText setting{QString::fromLatin1(text), std::nullopt};
    try {
        setting.Number = StrToInt(setting.Text);
    } catch (const EConvertError&) {
    }
    return setting;
}

}  // namespace velkoran
