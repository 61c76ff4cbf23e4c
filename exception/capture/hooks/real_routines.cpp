#include "exception/capture/hooks/real_routines.h"

#include <dlfcn.h>

#include <cstring>

namespace zivovaduv {

namespace {

// A sanitizer's runtime linked into the executable (clang's) defines these routines too, as
// weak interceptors that our hooks' definitions replace: the real routine is then its
// interceptor, "__interceptor_" and the name, which goes on to the system's routine and keeps
// the sanitizer told of every thread and every throw. A runtime of its own module (gcc's) is
// found the same way, and without a sanitizer the next module's routine is the real one.
// Resolved before the program's heap is ready, so the name is put together without it.
template <typename Routine>
void Resolve(Routine& routine, const char* name) {
    char interceptor[64] = "__interceptor_";
    std::strncat(interceptor, name, sizeof interceptor - std::strlen(interceptor) - 1);
    void* found = dlsym(RTLD_DEFAULT, interceptor);
    if (found == nullptr) {
        found = dlsym(RTLD_NEXT, name);
    }
    routine = reinterpret_cast<Routine>(found);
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
