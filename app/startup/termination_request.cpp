#include "app/startup/termination_request.h"

#include "app/startup/program_halt.h"
#include "app/velkoran_application.h"
#include "framework/firebird_signals.h"
#include "platform/end_signals.h"
#include "ui/form1/tform1.h"

#include <QMetaObject>
#include <utility>

namespace velkoran {

namespace {

bool requested = false;

}  // namespace

void EndProgramOnRequest() {
    if (std::exchange(requested, true)) {
        return;
    }
    // Every event loop leaves, a message box's too, and a box opened from here on returns at
    // once: nothing waits for a clerk who is no longer there.
    QCoreApplication::exit(0);
    if (Form1 != nullptr) {
        Form1->close();
    }
    // The code that opened a box would go on with an answer nobody gave (and could take the
    // station the close has just freed): the program ends here, with the close handler's work
    // done and every change already applied.
    Halt(0);
}

void RouteTerminationSignals(VelkoranApplication& application) {
    const auto request = [&application] {
        QMetaObject::invokeMethod(&application, EndProgramOnRequest, Qt::QueuedConnection);
    };
    RouteEndSignals(request);
    // Until the program takes the signals back from the database client, the client's own
    // shutdown hands them over.
    RouteFirebirdShutdownSignals(request);
}

}  // namespace velkoran
