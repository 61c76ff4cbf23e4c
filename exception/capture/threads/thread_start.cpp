/*
 * Routes the program's thread creation through ThreadStartWrapper. HookedPthreadCreate packs the
 * start routine, its parameter, the creator's id, the creator's captured call stack and whether
 * the routine lies in the framework module into a heap TThreadStart. It also notes the parameter
 * as pending. The wrapper, on the new thread, builds the thread's record, adds it to
 * TracedThreads, drops the parameter from the pending list, frees the block and runs the routine.
 * exitGuard removes the record when the thread ends. Threads of the library's own bypass all of
 * this through LibraryThreadStart.
 */
#include "exception/capture/threads/thread_start.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <new>

#include "exception/capture/decision/handled_decision.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/capture/hooks/real_routines.h"
#include "exception/capture/hooks/stack_capture.h"
#include "exception/capture/leaks/leak_catcher.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/capture/threads/alternate_stack.h"
#include "exception/capture/threads/threads_list.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kCallingStackFrames = 64;

// Load base of the framework's module; null when none is set.
std::atomic<const void*> frameworkModuleBase{nullptr};

// The parameters of threads created but not yet in the traced-threads list.
std::mutex pendingLock;
std::vector<const void*>& PendingParameters() {
    // Allocated once and never destroyed, so it is still there for threads that end while the
    // process exits.
    static auto* parameters = new std::vector<const void*>;
    return *parameters;
}

void ForgetPending(const void* parameter) {
    std::lock_guard guard(pendingLock);
    std::vector<const void*>& pending = PendingParameters();
    if (const auto at = std::find(pending.begin(), pending.end(), parameter); at != pending.end()) {
        pending.erase(at);
    }
}

struct TThreadStart {
    void* (*Routine)(void*);
    void* Parameter;
    pid_t Creator;
    std::vector<std::uintptr_t> CallingStack;
    bool Framework;
};

// Takes the calling thread's record out of the list when the thread ends.
struct TThreadExitGuard {
    bool Traced = false;
    // Runs as the thread_local is destroyed at thread exit, and only for threads that were
    // recorded.
    ~TThreadExitGuard() {
        if (Traced) {
            TracedThreads().RemoveCurrentThread();
        }
    }
};
thread_local TThreadExitGuard exitGuard;

// True only when a framework module is set and dladdr places the routine in a module with that
// same base.
bool InFrameworkModule(void* (*routine)(void*)) {
    const void* base = frameworkModuleBase.load(std::memory_order_relaxed);
    Dl_info info{};
    return base != nullptr && dladdr(reinterpret_cast<const void*>(routine), &info) != 0 &&
           info.dli_fbase == base;
}

// The list is the library's own: its growth is no leak of the program.
void RecordCurrentThread(TZivovaDuvThreadRecord record) {
    TUnwatchedAllocations unwatched;
    TThreadRaiseState& state = ThreadRaiseState();
    // Stack bounds stay zero when they cannot be obtained.
    if (const auto bounds = CurrentThreadStackBounds()) {
        record.StackLow = bounds->Low;
        record.StackTop = bounds->High;
    }
    record.ThreadID = CurrentThreadID();
    record.Handle = pthread_self();
    // The bounds and the framework mark are copied into the thread's raise state as well, so they
    // can be read there without locking the list.
    state.StackLow = record.StackLow;
    state.StackHigh = record.StackTop;
    state.FrameworkThread = record.FrameworkThread;
    EnsureAlternateStack();
    // Set before Add, so TraceCurrentThread on this thread never records it a second time.
    exitGuard.Traced = true;
    TracedThreads().Add(std::move(record));
}

struct TLibraryThreadStart {
    void* (*Routine)(void*);
    void* Parameter;
};

void* LibraryThreadStart(void* data) {
    // The block belongs to the new thread once it starts; it is copied and freed before the
    // routine runs.
    const TLibraryThreadStart start = *static_cast<TLibraryThreadStart*>(data);
    delete static_cast<TLibraryThreadStart*>(data);
    MarkLibraryThread();
    EnsureAlternateStack();
    return start.Routine(start.Parameter);
}

void* ThreadStartWrapper(void* data) {
    std::unique_ptr<TThreadStart> start(static_cast<TThreadStart*>(data));
    TZivovaDuvThreadRecord record;
    record.CallingThreadID = start->Creator;
    record.StartRoutine = start->Routine;
    record.StartParameter = start->Parameter;
    record.FrameworkThread = start->Framework;
    record.ThreadObject = start->Framework ? start->Parameter : nullptr;
    record.CallingStack = std::move(start->CallingStack);
    RecordCurrentThread(std::move(record));
    // The parameter leaves the pending list only after its record is in the list, so at any moment
    // it sits in at least one of the two.
    ForgetPending(start->Parameter);
    void* (*routine)(void*) = start->Routine;
    void* parameter = start->Parameter;
    // The block is freed before the routine runs, so it is not held for the thread's whole life;
    // the routine and parameter were copied out first.
    start.reset();
    return routine(parameter);
}

}  // namespace

int HookedPthreadCreate(TPthreadCreate real, std::uintptr_t hookEntry, pthread_t* thread,
                        const pthread_attr_t* attributes, void* (*start)(void*), void* parameter) {
    // While the hooks are inactive, creation passes straight to the real routine.
    if (!HooksActive()) {
        return real(thread, attributes, start, parameter);
    }
    // A thread started by one of the library's threads becomes a library thread too and is never
    // traced.
    if (ThreadRaiseState().LibraryThread) {
        return StartLibraryThread(thread, start, parameter, attributes);
    }
    const int savedErrno = errno;
    SetThreadStartWrapperEntry(reinterpret_cast<std::uintptr_t>(&ThreadStartWrapper));
    TThreadStart* block = nullptr;
    {
        // The start block and the calling stack it carries end in the traced-threads list.
        TUnwatchedAllocations unwatched;
        TracedThreads().PurgeDeadThreads();
        // If the allocation fails, block stays null and the thread is started below without the
        // wrapper, untraced.
        block = new (std::nothrow) TThreadStart{start, parameter, CurrentThreadID(),
                                                CaptureCallerStack(hookEntry, kCallingStackFrames),
                                                InFrameworkModule(start)};
        if (block != nullptr) {
            std::lock_guard guard(pendingLock);
            PendingParameters().push_back(parameter);
        }
    }
    int result = 0;
    if (block == nullptr) {
        result = real(thread, attributes, start, parameter);
    } else {
        result = real(thread, attributes, ThreadStartWrapper, block);
        // When creation fails, no wrapper will run, so the block and the pending parameter are
        // released here.
        if (result != 0) {
            delete block;
            ForgetPending(parameter);
        }
    }
    // Restores the caller's errno, which the allocations and stack capture above may have changed.
    errno = savedErrno;
    return result;
}

void SetFrameworkThreadModule(const void* address) {
    Dl_info info{};
    // Stores the base of the module holding address; null when address is null or dladdr fails.
    frameworkModuleBase.store(address != nullptr && dladdr(address, &info) != 0 ? info.dli_fbase
                                                                                : nullptr);
}

std::vector<const void*> LiveThreadStartParameters() {
    // The pending ones first: a thread that leaves them has entered the list before.
    std::vector<const void*> parameters;
    {
        std::lock_guard guard(pendingLock);
        // Copied under the lock, so the traced list is read without holding pendingLock.
        parameters = PendingParameters();
    }
    TZivovaDuvThreadsList& threads = TracedThreads();
    threads.BeginRead();
    for (int index = 0; index < threads.Count(); ++index) {
        // Records with a null parameter, such as those from TraceCurrentThread, add nothing.
        if (threads.GetItem(index).StartParameter != nullptr) {
            parameters.push_back(threads.GetItem(index).StartParameter);
        }
    }
    threads.EndRead();
    return parameters;
}

int StartLibraryThread(pthread_t* thread, void* (*routine)(void*), void* parameter,
                       const pthread_attr_t* attributes) {
    const int savedErrno = errno;
    auto* start = new (std::nothrow) TLibraryThreadStart{routine, parameter};
    if (start == nullptr) {
        // Allocation failure is reported with EAGAIN, the code pthread_create uses for a lack of
        // resources.
        return EAGAIN;
    }
    const int result = RealRoutines().PthreadCreate(thread, attributes, LibraryThreadStart, start);
    if (result != 0) {
        delete start;
    }
    errno = savedErrno;
    return result;
}

void MarkLibraryThread() noexcept {
    ThreadRaiseState().LibraryThread = true;
}

void TraceCurrentThread() {
    if (exitGuard.Traced) {
        return;
    }
    RecordCurrentThread(TZivovaDuvThreadRecord{});
}

}  // namespace zivovaduv
