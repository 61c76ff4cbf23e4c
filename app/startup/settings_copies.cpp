/*
 * Reads integers out of raw setting texts with StrToInt. Its EConvertError becomes a fallback, a
 * message followed by a halt, or, in OrderSearchDaysText, an error passed on to the caller.
 */
#include "app/startup/settings_copies.h"

#include "app/settings/settings_loader.h"
#include "app/startup/program_halt.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"

namespace velkoran {

int IntegerSettingOr(const QString& setting, int fallback) {
    try {
        return StrToInt(setting);
    } catch (const EConvertError&) {
        return fallback;
    }
}

int RequiredIntegerSetting(const char* label, const QString& setting) {
    try {
        return StrToInt(setting);
    } catch (const EConvertError&) {
        ShowMessage(NotAnIntegerMessage(QLatin1StringView(label), setting));
    }
    Halt(kFatalStartStatus);
}

QString OrderSearchDaysText(const QString& setting) {
    // A non-integer setting throws from here; zero or a negative value gives 365.
    return StrToInt(setting) > 0 ? setting : QStringLiteral("365");
}

QString OrderNumberMaskOf(const QString& setting) {
    // Example: "ab1234" gives "1234"; a setting shorter than three characters gives an empty mask.
    return setting.mid(2);
}

}  // namespace velkoran
