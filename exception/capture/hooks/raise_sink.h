#pragma once

#include <sys/types.h>

#include "exception/capture/decision/handled_decision.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/signals/fault_capture.h"

// Where the hooks hand what they saw. The hooks only record and decide; the dispatcher
// implements this interface and does the processing. While no sink is active the hooks pass
// every call straight through.
namespace zivovaduv {

class TZivovaDuvRaiseSink {
  public:
    virtual ~TZivovaDuvRaiseSink() = default;

    // An exception raised (or raised again) on the calling thread, before anything unwinds,
    // with the handled decision. Called for every raise the library looks at: not while the
    // thread is inside a hook, not for threads excluded from reporting, never for EAbort.
    // Whatever the sink throws stays inside the hook.
    virtual void ExceptionRaised(const TRaiseData& raise, const TRaiseWalkResult& decision) = 0;

    // A catch block of the calling thread ends; CaughtObject is the object it caught and
    // Raise the thread's last raise. The sink decides whether a handled exception is
    // reported now.
    virtual void HandlerEnded(const void* caughtObject, const TRaiseData& raise) = 0;

    // A fault the signal handler could not turn into an exception (stack overflow, a fault
    // in a library or in the library itself, an abort). Runs on the standby worker while
    // the faulting thread waits in its handler; the process ends when it returns.
    virtual void FaultCaptured(const TFaultCapture& fault) = 0;
};

// Starts handing raises, thread starts and faults to Sink. The sink must outlive the
// activation.
void ActivateHooks(TZivovaDuvRaiseSink* sink);
void DeactivateHooks();
bool HooksActive() noexcept;
TZivovaDuvRaiseSink* ActiveSink() noexcept;

// Threads whose exceptions are never reported (the library's own helpers).
void ExcludeThreadFromReporting(pid_t threadID);
void IncludeThreadInReporting(pid_t threadID);
bool IsThreadExcludedFromReporting(pid_t threadID);

}  // namespace zivovaduv
