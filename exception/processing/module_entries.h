#pragma once

#include <unwind.h>

#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/hooks/raise_hooks.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/threads/threads_list.h"

// What the program offers another module of the process that carries the library with hooks
// of its own (a shared object whose calls do not reach the program's hooks): that module's
// hooks do their own work, find these entries in the program with dlsym(RTLD_DEFAULT, ...)
// and hand over what they saw, so that the program's list of threads and its reports cover
// that module too. Each entry runs on the thread the module's hook runs on.
extern "C" {
// A thread the module started: its record, filled by the thread itself as it starts.
void ZivovaDuv_CallCreateThread(const zivovaduv::TZivovaDuvThreadRecord* record);
// The thread of the record's handle was let run by the record's calling thread, whose call
// stack the record carries.
void ZivovaDuv_CallResumeThread(const zivovaduv::TZivovaDuvThreadRecord* record);
// The calling thread ends.
void ZivovaDuv_CallExitThread();
// The module's raise hook saw Exception raised (or raised again), entering the hook as Hook
// tells; called from inside that hook, before the raise goes on.
void ZivovaDuv_CallGeneralRaise(_Unwind_Exception* exception, const zivovaduv::THookCall* hook,
                                bool rethrow);
// The module turned a processor fault of the calling thread into Object.
void ZivovaDuv_CallExceptObject(const zivovaduv::TPendingFault* fault,
                                zivovaduv::EExternal* object);
}
