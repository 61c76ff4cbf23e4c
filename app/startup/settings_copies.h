#pragma once

#include <QString>

namespace velkoran {

// The integer value of a setting, or the fallback when it is empty or no integer.
int IntegerSettingOr(const QString& setting, int fallback);

// The integer value of a setting the program cannot go on without. A value that is none (an
// empty one included: the line is missing, cut or unreadable) shows the message naming the
// setting's label and its value, and ends the program.
int RequiredIntegerSetting(const char* label, const QString& setting);

// The day count the order search starts with: the setting when its value is above 0, else
// "365". A setting that is no integer raises the framework's conversion error.
QString OrderSearchDaysText(const QString& setting);

// The order-number mask of the printouts: the setting from its third character on.
QString OrderNumberMaskOf(const QString& setting);

}  // namespace velkoran
