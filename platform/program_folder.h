#pragma once

#include <QString>

namespace velkoran {

// The folder of the executable with a trailing separator, where the system keeps its settings
// and small files.
QString ProgramFolder();

// Points ProgramFolder elsewhere (tests); an empty text goes back to the executable's folder.
void setProgramFolder(const QString& folder);

}  // namespace velkoran
