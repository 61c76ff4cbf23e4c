#include "app/startup/settings_copies.h"

#include "platform/delphi_strings.h"
#include "platform/exceptions.h"

namespace velkoran {

int IntegerSettingOr(const QString& setting, int fallback) {
    try {
        return StrToInt(setting);
    } catch (const EConvertError&) {
        return fallback;
    }
}

QString OrderSearchDaysText(const QString& setting) {
    return StrToInt(setting) > 0 ? setting : QStringLiteral("365");
}

QString OrderNumberMaskOf(const QString& setting) {
    return setting.mid(2);
}

}  // namespace velkoran
