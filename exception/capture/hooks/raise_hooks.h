#pragma once

#include <unwind.h>

#include <cstdint>

// The bodies of the executable's raise and end-of-catch hooks. Each does nothing
// while the hooks are inactive, nothing while the thread is already inside a hook, and leaves
// errno as it found it.
namespace zivovaduv {

// An exception is raised (Rethrow: raised again); HookEntry is the calling hook's entry.
void CoreExceptionHandler(_Unwind_Exception* exception, std::uintptr_t hookEntry, bool rethrow);

// A catch block of the calling thread is about to end.
void EndOfHandlerHook();

}  // namespace zivovaduv
