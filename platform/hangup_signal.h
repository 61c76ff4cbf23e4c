#pragma once

#include <functional>

namespace velkoran {

// SIGHUP (the session or the terminal going away) is handed to the program like a request to
// end: the handler only wakes a thread of its own, which runs onHangup. onHangup runs on that
// thread, never in the signal handler, so it may queue work to the program's event loop.
void RouteHangupSignal(std::function<void()> onHangup);

}  // namespace velkoran
