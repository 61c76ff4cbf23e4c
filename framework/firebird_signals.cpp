/*
 * Registers a Firebird shutdown callback once per process. For a shutdown caused by a signal, the
 * callback runs the handler, if one is set, and refuses the shutdown; otherwise it confirms. Later
 * calls only replace the handler.
 */
#include "framework/firebird_signals.h"

#include <ibase.h>

#include <utility>

namespace velkoran {

namespace {

// Answers of a shutdown confirmation.
constexpr int kConfirm = 0;
constexpr int kRefuse = 1;

std::function<void()>& SignalHandler() {
    // This function-local static is shared by the callback and every registration.
    static std::function<void()> handler;
    return handler;
}

int ConfirmShutdown(const int reason, const int, void*) {
    if (reason != fb_shutrsn_signal || !SignalHandler()) {
        return kConfirm;
    }
    SignalHandler()();
    // The program closes its windows and connections itself.
    return kRefuse;
}

}  // namespace

void RouteFirebirdShutdownSignals(std::function<void()> onSignal) {
    const bool first = !SignalHandler();
    SignalHandler() = std::move(onSignal);
    // Registering again would add a second callback, so only the first call registers.
    if (first) {
        ISC_STATUS_ARRAY status{};
        fb_shutdown_callback(status, ConfirmShutdown, fb_shut_confirmation, nullptr);
    }
}

}  // namespace velkoran
