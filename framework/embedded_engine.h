#pragma once

#include <QString>

namespace velkoran {

// The embedded engine runs in SuperClassic mode, so that several processes on one machine share
// the embedded database files (in the engine's default Super mode the first process to open a
// file locks it), and isql-fb can read them while the program runs.
//
// The engine reads its settings from a root of the program's own, named by the variable
// FIREBIRD: "firebird.conf" with "ServerMode = SuperClassic", the engine's messages and its
// character-set module, and the lock folder (FIREBIRD_LOCK) every process on the databases
// shares. The root is made when missing. It must be prepared before the first call into the
// client library. A root that cannot be written is used as it stands when it is complete;
// otherwise the engine keeps its defaults and gives up false.
bool PrepareEmbeddedEngine(const QString& root);

}  // namespace velkoran
