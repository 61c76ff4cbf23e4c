/*
 * Turns integer settings that were already read into the numbers and texts start-up needs. A
 * missing required number shows a message and halts the program.
 */
#include "app/startup/required_settings.h"

#include "app/settings/settings_loader.h"
#include "app/startup/program_halt.h"
#include "platform/prompts.h"

namespace velkoran {

int RequiredIntegerSetting(const char* label, const IntegerText& setting) {
    if (setting.Number)
        return *setting.Number;
    ShowMessage(NotAnIntegerMessage(QLatin1StringView(label), setting.Text));
    Halt(kFatalStartStatus);
}

QString OrderSearchDaysText(const IntegerText& setting) {
    return setting.Value() > 0 ? setting.Text : QStringLiteral("365");
}

}  // namespace velkoran
