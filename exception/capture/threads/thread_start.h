#pragma once

#include <pthread.h>

#include <cstdint>
#include <vector>

// Thread creation while the library is active: each new thread runs through a start wrapper
// that records it in the traced-threads list, with its stack bounds and its creator's call
// stack, gives it an alternate signal stack, and removes the record when the thread ends.
namespace zivovaduv {

using TPthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The body of the pthread_create hook. Real is the routine it stands for, HookEntry the
// hook's own entry address. errno is left as the caller had it. A thread the library's own
// threads start is the library's too.
int HookedPthreadCreate(TPthreadCreate real, std::uintptr_t hookEntry, pthread_t* thread,
                        const pthread_attr_t* attributes, void* (*start)(void*), void* parameter);

// Threads whose start routine lies in the module that holds Address run the framework's
// thread procedure (its parameter is the thread object). Null forgets the module.
void SetFrameworkThreadModule(const void* address);

// The parameters that threads still running (or started and not yet running) were started
// with through the wrapper: each belongs to its thread until the thread ends.
std::vector<const void*> LiveThreadStartParameters();

// Records the calling thread (the main thread, or one started before the library) as if it
// had come through the start wrapper; its creator is unknown.
void TraceCurrentThread();

// Starts Routine on a thread of the library's own, through the real pthread_create: it gets
// its alternate signal stack, is never traced (a report lists the program's threads only),
// and a fault on it is the library's, never an exception of the program.
int StartLibraryThread(pthread_t* thread, void* (*routine)(void*), void* parameter,
                       const pthread_attr_t* attributes = nullptr);

// Marks the calling thread as one of the library's own.
void MarkLibraryThread() noexcept;

}  // namespace zivovaduv
