#pragma once

#include "framework/params.h"

#include <QString>

namespace velkoran {

// A statement as a clerk's message shows it: each ":NAME" replaced by its value as it would
// stand written into the text (texts between apostrophes, dates "mm/dd/yy" between
// apostrophes, numbers plainly), so the message names what was typed, not a placeholder.
QString ShownStatement(const QString& sql, const TParams& params);

}  // namespace velkoran
