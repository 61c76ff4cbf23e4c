#pragma once

namespace velkoran {

class VelkoranApplication;

// SIGTERM, SIGINT and SIGHUP ask the program to end. Whatever is open at that moment (a
// message box, a dialog, only the login panel), the main window closes the ordinary way, once:
// its close handler frees the station and writes the exit file, and the program ends. The
// request is served by the event loop, on the program's own thread; one made during start-up
// waits for it. A program whose thread has not served it within a few seconds (frozen, or held
// by the report of a fault) is ended from outside it, without its close handler.
void RouteTerminationSignals(VelkoranApplication& application);

// What a termination request does, on the program's thread. Later requests do nothing.
void EndProgramOnRequest();

}  // namespace velkoran
