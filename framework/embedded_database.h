#pragma once

#include <QString>

namespace velkoran {

// Creates an empty database file for the embedded engine: dialect 3, page size 8192,
// DEFAULT CHARACTER SET WIN1252, owner SYSDBA. Raises EDatabaseError with the engine's text
// when the file exists already or cannot be written.
void CreateEmbeddedDatabase(const QString& filePath);

}  // namespace velkoran
