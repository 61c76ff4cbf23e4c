#include "exception/capture/hooks/raise_hooks.h"

#include <cerrno>

#include "exception/base/utils/class_names.h"
#include "exception/capture/decision/handled_decision.h"
#include "exception/capture/hooks/cxa_exception.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/threads/threads_list.h"

namespace zivovaduv {

namespace {

// Holds the thread's inside-hook byte and its errno for the length of one hook.
class THookScope {
  public:
    THookScope() : state_(ThreadRaiseState()), entered_(!state_.InsideHook.exchange(true)) {
        savedErrno_ = errno;
    }
    ~THookScope() {
        if (entered_) {
            errno = savedErrno_;
            state_.InsideHook.store(false);
        }
    }
    bool Entered() const { return entered_; }
    TThreadRaiseState& State() { return state_; }

  private:
    TThreadRaiseState& state_;
    bool entered_;
    int savedErrno_ = 0;
};

// EAbort is looked up by name; a loop raising one type asks once.
bool IsAbort(const std::type_info* type) {
    static thread_local const std::type_info* lastType = nullptr;
    static thread_local bool lastAnswer = false;
    if (type == nullptr) {
        return false;
    }
    if (type != lastType) {
        lastAnswer = ClassInheritsFromName(*type, "EAbort");
        lastType = type;
    }
    return lastAnswer;
}

}  // namespace

void CoreExceptionHandler(_Unwind_Exception* exception, const THookCall& hook, bool rethrow) {
    TZivovaDuvRaiseSink* sink = ActiveSink();
    if (sink == nullptr) {
        return;
    }
    THookScope scope;
    if (!scope.Entered()) {
        return;
    }
    TUnwatchedAllocations unwatched;
    TThreadRaiseState& state = scope.State();
    const std::uintptr_t fault = state.FaultRaiseAddress;
    state.FaultRaiseAddress = 0;
    void* object = ThrownObject(exception);
    const std::type_info* type = ThrownType(object);
    const pid_t thread = CurrentThreadID();
    if (IsAbort(type)) {
        return;
    }
    // The library's own raises are never reported; they are recorded all the same, so that
    // its internal-error log can say where it failed.
    const bool library = state.LibraryThread || IsThreadExcludedFromReporting(thread);
    TRaiseData& raise = state.Raise;
    const TRaiseWalkResult result = IsExceptionHandled(
        TRaiseWalk{exception, hook.Entry, fault, hook.Frame, hook.Return}, raise.Snapshot);
    raise.Snapshot.ThreadID = thread;
    // A rethrow of the object last raised keeps the place where it was first raised.
    if (!rethrow || raise.Object != object) {
        raise.Object = object;
        raise.Type = type;
        raise.Address = result.Address;
        raise.AddressIsReturn = result.AddressIsReturn;
    }
    raise.Rethrown = rethrow;
    raise.StackPointer = result.RaiserFrame;
    if (library) {
        return;
    }
    TracedThreads().SetThreadReported(thread, false);
    if (!result.Decision.Handled) {
        state.UnhandledDispatched = true;
    }
    try {
        sink->ExceptionRaised(raise, result);
    } catch (...) {
    }
}

void EndOfHandlerHook() {
    TZivovaDuvRaiseSink* sink = ActiveSink();
    if (sink == nullptr) {
        return;
    }
    THookScope scope;
    if (!scope.Entered()) {
        return;
    }
    TUnwatchedAllocations unwatched;
    const void* caught = HandledExceptionObject();
    try {
        sink->HandlerEnded(caught, scope.State().Raise);
    } catch (...) {
    }
}

}  // namespace zivovaduv
