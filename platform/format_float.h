#pragma once

#include "platform/format_settings.h"

#include <QString>
#include <cstdint>

namespace velkoran {

// Formats a number with a framework number mask: "0" a digit always shown, "#" a digit shown
// when significant, "," thousands grouping anywhere before the point, "." the decimal point,
// text in quotes and other characters copied; up to three sections "positive;negative;zero".
// The separators printed are those of the settings. The value is taken at 15 significant
// digits, the precision of a double, and rounded half away from zero: 0.125 with "0.00" is
// "0.13" and 1.005 is "1.01", as the decimal text of the value reads.
QString FormatFloat(const QString& format, double value,
                    const FormatSettings& settings = processFormatSettings());

// Rounds half to even: Round(2.5) is 2, Round(3.5) is 4.
std::int64_t Round(double value);

}  // namespace velkoran
