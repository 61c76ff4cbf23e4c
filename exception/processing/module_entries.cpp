// Built into the executable as an object, so that the entries are there, exported, whether or
// not the program's own code calls them.
#include "exception/processing/module_entries.h"

#include <typeinfo>

#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/leaks/leak_catcher.h"

extern "C" {

void ZivovaDuv_CallCreateThread(const zivovaduv::TZivovaDuvThreadRecord* record) {
    if (!zivovaduv::HooksActive() || record == nullptr) {
        return;
    }
    // The list is the library's own: its growth is no leak of the program.
    zivovaduv::TUnwatchedAllocations unwatched;
    zivovaduv::TracedThreads().AddUntraced(*record);
}

void ZivovaDuv_CallResumeThread(const zivovaduv::TZivovaDuvThreadRecord* record) {
    if (!zivovaduv::HooksActive() || record == nullptr) {
        return;
    }
    zivovaduv::TUnwatchedAllocations unwatched;
    zivovaduv::TracedThreads().SetCallingThread(record->Handle, record->CallingThreadID,
                                                record->CallingStack);
}

void ZivovaDuv_CallExitThread() {
    // Also when the library was switched off since the thread was recorded.
    zivovaduv::TracedThreads().RemoveCurrentThread();
}

void ZivovaDuv_CallGeneralRaise(_Unwind_Exception* exception, const zivovaduv::THookCall* hook,
                                bool rethrow) {
    if (exception != nullptr && hook != nullptr) {
        zivovaduv::CoreExceptionHandler(exception, *hook, rethrow);
    }
}

void ZivovaDuv_CallExceptObject(const zivovaduv::TPendingFault* fault,
                                zivovaduv::EExternal* object) {
    if (!zivovaduv::HooksActive() || fault == nullptr || object == nullptr) {
        return;
    }
    // The thread's last raise from now on: a framework handler that hands the program's
    // ExceptionManager this object, or none, reports it at the faulting instruction.
    zivovaduv::TRaiseData& raise = zivovaduv::ThreadRaiseState().Raise;
    raise.Object = object;
    raise.Type = &typeid(*object);
    raise.Address = fault->ProgramCounter;
    raise.AddressIsReturn = false;
    raise.Rethrown = false;
    raise.StackPointer = 0;
    raise.Snapshot.ThreadID = zivovaduv::CurrentThreadID();
    raise.Snapshot.ProgramCounters[0] = fault->ProgramCounter;
    raise.Snapshot.FrameAddresses[0] = 0;
    raise.Snapshot.Count = 1;
}

}  // extern "C"
