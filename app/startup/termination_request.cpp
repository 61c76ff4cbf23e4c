#include "app/startup/termination_request.h"

#include "app/startup/program_halt.h"
#include "app/velkoran_application.h"
#include "framework/firebird_signals.h"
#include "platform/end_signals.h"
#include "ui/form1/tform1.h"

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace velkoran {

namespace {

bool requested = false;

// How long the program's own thread is given to serve a request to end. It may never do so:
// frozen on a share that hangs, or held by the report of a fault whose dialog waits. The
// report is in the log by then; the system's SIGKILL that follows an unanswered SIGTERM would
// leave the databases' files as they are.
constexpr auto kServeTime = std::chrono::seconds(5);

// Ends the program from here when its own thread has not ended it in time: the exception
// library's end writes a report still under way, and the database client is shut down.
void EndUnlessServed() {
    static std::atomic<bool> watching{false};
    if (watching.exchange(true)) {
        return;
    }
    std::thread([] {
        std::this_thread::sleep_for(kServeTime);
        Halt(0);
    }).detach();
}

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
        EndUnlessServed();
    };
    RouteEndSignals(request);
    // Until the program takes the signals back from the database client, the client's own
    // shutdown hands them over.
    RouteFirebirdShutdownSignals(request);
}

}  // namespace velkoran
