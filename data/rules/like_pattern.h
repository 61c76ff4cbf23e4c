#pragma once

#include <QString>

namespace velkoran {

// LIKE patterns from a clerk's text, which is matched literally: "%" and "_" typed by the clerk
// are escaped with "\" (the statements say ESCAPE '\').
QString LikeContaining(const QString& text);
QString LikeStartingWith(const QString& text);

}  // namespace velkoran
