#pragma once

// Handlers of the hardware-fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and of SIGABRT,
// run on each thread's alternate stack. A fault in the program's own code becomes an
// exception raised at the faulting instruction; any other fault is captured into a
// pre-allocated slot, handed to a standby worker thread while the faulting thread waits (for
// a bounded time), and then raised again under the earlier signal action so that the
// process ends. Only the first fault is reported.
namespace zivovaduv {

struct TFaultSignalOptions {
    // How long a faulting thread waits for the worker to finish with its fault, and how long
    // a second faulting thread waits for the first.
    int CaptureTimeoutMs = 60000;
};

// Installs the handlers, gives the calling thread its alternate stack and starts the
// standby worker. False when the worker or its channel cannot be set up.
bool InstallFaultSignals(const TFaultSignalOptions& options = {});
// Puts the earlier signal actions back and stops the worker.
void UninstallFaultSignals();

}  // namespace zivovaduv
