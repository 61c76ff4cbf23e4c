#pragma once

#include <unwind.h>

#include <cstdint>

// The bodies of the executable's raise and end-of-catch hooks. Each does nothing
// while the hooks are inactive, nothing while the thread is already inside a hook, and leaves
// errno as it found it.
namespace zivovaduv {

// An exception is raised (Rethrow: raised again). The calling hook's entry, frame pointer and
// return address tell where the raise entered it.
struct THookCall {
    std::uintptr_t Entry = 0;
    std::uintptr_t Frame = 0;
    std::uintptr_t Return = 0;
};
void CoreExceptionHandler(_Unwind_Exception* exception, const THookCall& hook, bool rethrow);

// A catch block of the calling thread is about to end.
void EndOfHandlerHook();

}  // namespace zivovaduv
