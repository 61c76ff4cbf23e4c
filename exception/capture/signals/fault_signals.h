#pragma once

#include <sys/types.h>

#include "exception/capture/signals/fault_capture.h"

// Handlers of the hardware-fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and of SIGABRT,
// run on each thread's alternate stack. A fault in the program's own code becomes an
// exception raised at the faulting instruction. Any other fault takes the fatal road: its
// minimal report goes to the log at once, the fault is captured into a pre-allocated slot and
// handed to a standby worker for the full report while the faulting thread waits, and then
// the signal is raised again under the earlier signal action so that the process ends. Only
// the first fault is reported; a thread that faults meanwhile waits, and that report lists it. A
// fault of the library itself (in its hooks or on its own threads) leaves the minimal report of the
// exception being reported and a note in the internal-error log, and ends the process.
namespace zivovaduv {

struct TFaultSignalOptions {
    // How long the faulting thread waits while the report makes no progress (a report dialog
    // that is on the screen counts as progress while its viewer answers), and how long a
    // second faulting thread waits for the first.
    int CaptureTimeoutMs = 60000;
};

// Installs the handlers, gives the calling thread its alternate stack and starts the
// standby worker. False when the worker or its channel cannot be set up.
bool InstallFaultSignals(const TFaultSignalOptions& options = {});
// Puts the earlier signal actions back and stops the worker.
void UninstallFaultSignals();

// The report being made goes on: the capture deadline counts from now. Section is the step
// of the processing reached; the internal-error log names a failure by it.
void NoteReportProgress(int section) noexcept;
void NoteReportProgress() noexcept;

// A thread that faulted while the first fault was reported waits in its handler for that
// report: its fault as the handler captured it, for the report to list. Null when Thread
// did not fault so.
const TFaultCapture* LaterFaultOf(pid_t thread) noexcept;

// In a child the process forked: the standby worker and the channel to it are the parent's,
// so the child makes its own.
void RestartFaultSignalsInChild();

}  // namespace zivovaduv
