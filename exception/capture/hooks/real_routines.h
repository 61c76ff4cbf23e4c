#pragma once

#include <pthread.h>
#include <unwind.h>

// The routines the executable's hooks stand in for, found once with dlsym(RTLD_NEXT) so that
// neither the hooks nor the fault path ever look them up at a bad moment.
namespace zivovaduv {

struct TRealRoutines {
    _Unwind_Reason_Code (*RaiseException)(_Unwind_Exception*) = nullptr;
    _Unwind_Reason_Code (*ResumeOrRethrow)(_Unwind_Exception*) = nullptr;
    void (*EndCatch)() = nullptr;
    int (*PthreadCreate)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) = nullptr;
};

// Resolved on first use; the hooks' start-up resolves them before main.
const TRealRoutines& RealRoutines();

}  // namespace zivovaduv
