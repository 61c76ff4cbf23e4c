#include "exception/capture/hooks/real_routines.h"

#include <dlfcn.h>

namespace zivovaduv {

namespace {

template <typename Routine>
void Resolve(Routine& routine, const char* name) {
    routine = reinterpret_cast<Routine>(dlsym(RTLD_NEXT, name));
}

TRealRoutines ResolveAll() {
    TRealRoutines routines;
    Resolve(routines.RaiseException, "_Unwind_RaiseException");
    Resolve(routines.ResumeOrRethrow, "_Unwind_Resume_or_Rethrow");
    Resolve(routines.EndCatch, "__cxa_end_catch");
    Resolve(routines.PthreadCreate, "pthread_create");
    return routines;
}

}  // namespace

const TRealRoutines& RealRoutines() {
    static const TRealRoutines routines = ResolveAll();
    return routines;
}

}  // namespace zivovaduv
