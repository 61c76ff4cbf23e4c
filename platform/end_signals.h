#pragma once

#include <functional>

namespace velkoran {

// SIGTERM, SIGINT and SIGHUP (the session or the terminal going away) ask the program to end:
// the handler only wakes a thread of its own, which runs onEnd. onEnd runs on that thread,
// never in the signal handler, so it may queue work to the program's event loop.
void RouteEndSignals(std::function<void()> onEnd);

// The database client takes SIGTERM and SIGINT over when it first connects, and the thread that
// serves them there can be gone when the signal comes: each connection, once made, takes them
// back. Without RouteEndSignals first, nothing changes.
void ReclaimEndSignals();

}  // namespace velkoran
