#pragma once

#include <functional>

namespace velkoran {

// Once a database is attached, the Firebird client catches SIGINT and SIGTERM to shut its
// engine down, and the program would then run on without its databases. This hands those
// signals to the program instead, which closes itself the ordinary way; the engine stays up
// until then. The handler runs on a thread of the client library.
void RouteFirebirdShutdownSignals(std::function<void()> onSignal);

}  // namespace velkoran
