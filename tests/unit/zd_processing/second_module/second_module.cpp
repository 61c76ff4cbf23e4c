// A second module of the process that carries the library's shared blocks, its event entries
// and hooks of its own: it finds the program's blocks, ExceptionManager and the program's
// entries by their exported names, and hands the program what its own hooks saw.
#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <unwind.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "exception/base/utils/shared_block.h"
#include "exception/capture/hooks/raise_hooks.h"
#include "exception/capture/signals/fault_exceptions.h"
#include "exception/capture/threads/threads_list.h"

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

int notifications = 0;

std::uintptr_t OwnHandle() {
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&OwnHandle), &info);
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

template <typename Entry>
Entry* ProgramEntry(const char* name) {
    return reinterpret_cast<Entry*>(dlsym(RTLD_DEFAULT, name));
}

// The routines this module's hooks stand for: the program's hooks are never in between.
template <typename Routine>
Routine* RealRoutine(const char* library, const char* name) {
    void* module = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    Routine* routine =
        module != nullptr ? reinterpret_cast<Routine*>(dlsym(module, name)) : nullptr;
    if (module != nullptr) {
        dlclose(module);
    }
    return routine;
}

using TThreadStart = void*(void*);

// Starts Routine through this module's own thread hook.
bool StartOwnThread(pthread_t* thread, TThreadStart* routine, void* parameter) {
    using TCreate = int(pthread_t*, const pthread_attr_t*, TThreadStart*, void*);
    auto* create = RealRoutine<TCreate>("libc.so.6", "pthread_create");
    return create != nullptr && create(thread, nullptr, routine, parameter) == 0;
}

bool JoinOwnThread(pthread_t thread) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kDeadline.count();
    return pthread_timedjoin_np(thread, nullptr, &deadline) == 0;
}

// This module's thread: it reports itself to the program as it starts, then does what the
// test asks, one step at a time.
struct TOwnThread {
    std::mutex Lock;
    std::condition_variable Changed;
    pthread_t Handle{};
    pid_t ID = 0;
    int Asked = 0;  // 1 end, 2 leave
    int Done = 0;

    bool WaitFor(int& value, int wanted, std::unique_lock<std::mutex>& lock) {
        return Changed.wait_for(lock, kDeadline, [&] { return value >= wanted; });
    }
} ownThread;

void* OwnThreadRoutine(void*) {
    zivovaduv::TZivovaDuvThreadRecord record;
    record.ThreadID = gettid();
    record.Handle = pthread_self();
    record.StartRoutine = OwnThreadRoutine;
    if (auto* entry = ProgramEntry<void(const zivovaduv::TZivovaDuvThreadRecord*)>(
            "ZivovaDuv_CallCreateThread")) {
        entry(&record);
    }
    std::unique_lock lock(ownThread.Lock);
    ownThread.ID = record.ThreadID;
    ownThread.Changed.notify_all();
    if (ownThread.WaitFor(ownThread.Asked, 1, lock)) {
        // This module's hook of the thread's end, before the thread ends.
        if (auto* entry = ProgramEntry<void()>("ZivovaDuv_CallExitThread")) {
            entry();
        }
        ownThread.Done = 1;
        ownThread.Changed.notify_all();
        ownThread.WaitFor(ownThread.Asked, 2, lock);
    }
    return nullptr;
}

// Hands Object over to the program as the run time's throw routine does, through this
// module's own raise hook, and lets it go when nobody catches it.
void DestroyRuntimeError(void* object) {
    static_cast<std::runtime_error*>(object)->~runtime_error();
}

struct TEhGlobals {
    void* CaughtExceptions;
    unsigned int UncaughtExceptions;
};

__attribute__((noinline)) _Unwind_Reason_Code OwnRaiseHook(_Unwind_Exception* exception) {
    using TEntry = void(_Unwind_Exception*, const zivovaduv::THookCall*, bool);
    if (auto* entry = ProgramEntry<TEntry>("ZivovaDuv_CallGeneralRaise")) {
        const zivovaduv::THookCall hook{
            reinterpret_cast<std::uintptr_t>(&OwnRaiseHook),
            reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)),
            reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))};
        entry(exception, &hook, false);
    }
    auto* raise = RealRoutine<_Unwind_Reason_Code(_Unwind_Exception*)>("libgcc_s.so.1",
                                                                       "_Unwind_RaiseException");
    return raise != nullptr ? raise(exception) : _URC_FATAL_PHASE1_ERROR;
}

// Part of its caller, which the program sees as the raising code: the program tells raises
// apart by where they are raised.
__attribute__((always_inline)) inline void ThrowThroughOwnHook(const char* message) {
    void* object = abi::__cxa_allocate_exception(sizeof(std::runtime_error));
    new (object) std::runtime_error(message);
    auto* header = abi::__cxa_init_primary_exception(
        object, const_cast<std::type_info*>(&typeid(std::runtime_error)), DestroyRuntimeError);
    // Its reference count, and the thread's count of exceptions in flight.
    *reinterpret_cast<int*>(header) = 1;
    ++reinterpret_cast<TEhGlobals*>(abi::__cxa_get_globals())->UncaughtExceptions;
    auto* exception = reinterpret_cast<_Unwind_Exception*>(object) - 1;
    OwnRaiseHook(exception);
    // Nobody caught it: where the run time would end the program, the exception is let go.
    abi::__cxa_begin_catch(exception);
    abi::__cxa_end_catch();
}

void* RaiseCaught(void*) {
    try {
        ThrowThroughOwnHook("caught in the second module");
    } catch (const std::runtime_error&) {
    }
    return nullptr;
}

void* RaiseUncaught(void*) {
    ThrowThroughOwnHook("nobody catches it");
    return nullptr;
}

__attribute__((noinline)) void FaultingRoutine() {
    asm volatile("");
}

}  // namespace

extern "C" {

// The event entry the program's processing calls for an exception raised here.
void ZivovaDuv_ExceptionNotifyEvent(void*, bool*) {
    ++notifications;
}

int SecondModuleNotifications() {
    return notifications;
}

std::uint8_t* SecondModuleBlock(std::uint32_t id) {
    static zivovaduv::TSharedBlock block;
    block = zivovaduv::CreateSharedBlock(zivovaduv::kModuleBlockPrefix, id, 1);
    return block.Data();
}

// Raises and catches an exception here and hands it to the program's ExceptionManager, as a
// framework handler of this module does.
bool SecondModuleRaise() {
    using TManager = bool(const void*, std::uintptr_t, std::uint8_t, std::uintptr_t);
    auto* manager = ProgramEntry<TManager>("ExceptionManager");
    if (manager == nullptr) {
        return false;
    }
    try {
        throw std::runtime_error("raised in the second module");
    } catch (...) {
        return manager(nullptr, 0, 0, OwnHandle());
    }
}

// Starts a thread of this module, through this module's hook alone or, as the loader binds
// this module's call to the program's hook, through both; its id once it has told the
// program, 0 when it did not run.
pid_t SecondModuleStartThread(bool throughProgram) {
    std::unique_lock lock(ownThread.Lock);
    ownThread.ID = 0;
    ownThread.Asked = 0;
    ownThread.Done = 0;
    const bool started =
        throughProgram ? pthread_create(&ownThread.Handle, nullptr, OwnThreadRoutine, nullptr) == 0
                       : StartOwnThread(&ownThread.Handle, OwnThreadRoutine, nullptr);
    if (!started ||
        !ownThread.Changed.wait_for(lock, kDeadline, [] { return ownThread.ID != 0; })) {
        return 0;
    }
    return ownThread.ID;
}

// This module's resume hook, called by the program's code: the calling thread lets the
// module's thread run.
bool SecondModuleResumeThread() {
    using TEntry = void(const zivovaduv::TZivovaDuvThreadRecord*);
    auto* entry = ProgramEntry<TEntry>("ZivovaDuv_CallResumeThread");
    if (entry == nullptr) {
        return false;
    }
    zivovaduv::TZivovaDuvThreadRecord record;
    record.Handle = ownThread.Handle;
    record.CallingThreadID = gettid();
    record.CallingStack = {reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))};
    entry(&record);
    return true;
}

// The module's thread reaches its end and waits there, still alive; true once it has.
bool SecondModuleEndThread() {
    std::unique_lock lock(ownThread.Lock);
    ownThread.Asked = 1;
    ownThread.Changed.notify_all();
    return ownThread.WaitFor(ownThread.Done, 1, lock);
}

bool SecondModuleJoinThread() {
    {
        std::lock_guard lock(ownThread.Lock);
        ownThread.Asked = 2;
        ownThread.Changed.notify_all();
    }
    return JoinOwnThread(ownThread.Handle);
}

// Raises an exception on a thread of this module, through this module's own hooks, caught
// there or by nobody; false when the thread did not end.
bool SecondModuleRaiseOnOwnThread(bool caught) {
    pthread_t thread{};
    return StartOwnThread(&thread, caught ? RaiseCaught : RaiseUncaught, nullptr) &&
           JoinOwnThread(thread);
}

// A fault at the instruction it returns, which this module turned into an access violation
// and hands to the program's ExceptionManager, as a framework handler of this module does.
std::uintptr_t SecondModuleFault() {
    using TManager = bool(const void*, std::uintptr_t, std::uint8_t, std::uintptr_t);
    using TEntry = void(const zivovaduv::TPendingFault*, zivovaduv::EExternal*);
    auto* manager = ProgramEntry<TManager>("ExceptionManager");
    auto* entry = ProgramEntry<TEntry>("ZivovaDuv_CallExceptObject");
    if (manager == nullptr || entry == nullptr) {
        return 0;
    }
    zivovaduv::TPendingFault fault;
    fault.Signal = SIGSEGV;
    fault.Code = SEGV_MAPERR;
    fault.FaultAddress = 0x10;
    fault.ProgramCounter = reinterpret_cast<std::uintptr_t>(&FaultingRoutine);
    zivovaduv::EAccessViolation error("Access violation in the second module", fault);
    entry(&fault, &error);
    manager(&error, 0, 0, OwnHandle());
    return fault.ProgramCounter;
}
}
