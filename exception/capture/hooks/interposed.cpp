// The hooks proper: the executable defines these run-time routines, so every call from any
// module of the process reaches them first (symbol interposition). Each passes through to
// the real routine; while the library is inactive they add nothing else. This file is built
// into the executable as an object, never archived, so that its definitions are the ones the
// dynamic linker binds.
#include <pthread.h>
#include <unwind.h>

#include <cstdint>

#include "exception/capture/decision/handled_decision.h"
#include "exception/capture/hooks/raise_hooks.h"
#include "exception/capture/hooks/real_routines.h"
#include "exception/capture/threads/thread_start.h"

namespace {

template <typename Routine>
std::uintptr_t EntryOf(Routine routine) {
    return reinterpret_cast<std::uintptr_t>(routine);
}

// Where the hook that expands it was entered.
#define ZD_HOOK_CALL(hook)                                                            \
    zivovaduv::THookCall {                                                            \
        EntryOf(&hook), reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)), \
            reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))             \
    }

// Resolves the real routines before any code of the program runs.
__attribute__((constructor(101))) void ResolveRealRoutines() {
    zivovaduv::RealRoutines();
}

}  // namespace

extern "C" {

_Unwind_Reason_Code _Unwind_RaiseException(_Unwind_Exception* exception) {
    if (!zivovaduv::IsUnwinderAddress(
            reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)))) {
        zivovaduv::CoreExceptionHandler(exception, ZD_HOOK_CALL(_Unwind_RaiseException), false);
    }
    return zivovaduv::RealRoutines().RaiseException(exception);
}

_Unwind_Reason_Code _Unwind_Resume_or_Rethrow(_Unwind_Exception* exception) {
    zivovaduv::CoreExceptionHandler(exception, ZD_HOOK_CALL(_Unwind_Resume_or_Rethrow), true);
    return zivovaduv::RealRoutines().ResumeOrRethrow(exception);
}

void __cxa_end_catch() {
    zivovaduv::EndOfHandlerHook();
    zivovaduv::RealRoutines().EndCatch();
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* parameter) noexcept {
    return zivovaduv::HookedPthreadCreate(zivovaduv::RealRoutines().PthreadCreate,
                                          EntryOf(&pthread_create), thread, attributes, start,
                                          parameter);
}

}  // extern "C"
