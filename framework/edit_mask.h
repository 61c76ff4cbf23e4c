#pragma once

#include <QString>

namespace velkoran {

// Translates a framework edit mask ("!99/99/00;1;_", "!90:00;1;_") into a QLineEdit input mask
// ("00/00/99;_", "09:99;_"). The framework's "0" is a required digit and "9" an optional one,
// Qt's the other way round; letters and alphanumerics map likewise; "!" (trim leading blanks)
// has no Qt counterpart and is dropped; the second section (save literals) does not change the
// mask. An empty mask stays empty.
QString QtInputMask(const QString& editMask);

}  // namespace velkoran
