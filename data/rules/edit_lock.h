#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;

// The setting value that leaves closed orders editable.
inline constexpr char kNoEditLock[] = "Nao bloquear";

// A closed order (character 2 of VETF is "1") may not be edited while the lock setting is on,
// unless it is a quotation or a supervisor has unlocked the screen.
bool OrderEditLocked(const QString& lockSetting, const QString& vetf, const QString& orderType,
                     bool unlocked);

// The same test for the current order of the work area, with the site's setting and the
// program's unlock flag.
bool OrderEditLocked(const TClientDataSet& orders);

}  // namespace velkoran
