#pragma once

#include "data/settings/site_settings.h"

#include <QString>

namespace velkoran {

// The number of a setting the program cannot go on without. A value that is none (an empty one
// included: the line is missing, cut or unreadable) shows the message naming the setting's
// label and its value, and ends the program.
int RequiredIntegerSetting(const char* label, const IntegerText& setting);

// The day count the order search starts with: the setting when its value is above 0, else
// "365". A setting that is no integer raises the framework's conversion error.
QString OrderSearchDaysText(const IntegerText& setting);

}  // namespace velkoran
