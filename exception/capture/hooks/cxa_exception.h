#pragma once

#include <cxxabi.h>
#include <unwind.h>

#include <cstdint>
#include <typeinfo>

// The C++ run time's header in front of every thrown object, as the Itanium C++ ABI lays it
// out. The raise hooks only see the unwinder's part of it; the object, its type and what the
// personality routine found during a search are read from the fields before it.
namespace zivovaduv {

struct TCxaExceptionHeader {
    // A primary exception holds the type here; a dependent one (std::rethrow_exception) holds
    // the thrown object it shares.
    void* TypeOrPrimary;
    void (*Destructor)(void*);
    void (*UnexpectedHandler)();
    void (*TerminateHandler)();
    TCxaExceptionHeader* NextException;
    int HandlerCount;
    int HandlerSwitchValue;
    const unsigned char* ActionRecord;
    const unsigned char* LanguageSpecificData;
    _Unwind_Ptr CatchTemp;
    void* AdjustedPointer;
    _Unwind_Exception UnwindHeader;
};

inline constexpr std::uint64_t kCxxExceptionClass = 0x474E5543432B2B00;  // "GNUCC++\0"
inline constexpr std::uint64_t kCxxDependentClass = 0x474E5543432B2B01;  // "GNUCC++\1"

inline bool IsCxxException(const _Unwind_Exception* exception) {
    return exception->exception_class == kCxxExceptionClass ||
           exception->exception_class == kCxxDependentClass;
}

inline TCxaExceptionHeader* HeaderOf(_Unwind_Exception* exception) {
    return reinterpret_cast<TCxaExceptionHeader*>(reinterpret_cast<char*>(exception + 1) -
                                                  sizeof(TCxaExceptionHeader));
}

// The thrown object, or null for an exception of another language.
inline void* ThrownObject(_Unwind_Exception* exception) {
    if (exception->exception_class == kCxxExceptionClass) {
        return exception + 1;
    }
    if (exception->exception_class == kCxxDependentClass) {
        return HeaderOf(exception)->TypeOrPrimary;
    }
    return nullptr;
}

// The type of a thrown object of a C++ exception.
inline const std::type_info* ThrownType(void* object) {
    if (object == nullptr) {
        return nullptr;
    }
    return static_cast<const std::type_info*>(
        (static_cast<TCxaExceptionHeader*>(object) - 1)->TypeOrPrimary);
}

// The run time's per-thread list of caught exceptions.
struct TCxaGlobals {
    TCxaExceptionHeader* CaughtExceptions;
    unsigned int UncaughtExceptions;
};

// The object of the exception the calling thread's innermost handler is handling, or null
// outside any handler and for an exception of another language.
inline void* HandledExceptionObject() {
    const auto* globals = reinterpret_cast<const TCxaGlobals*>(abi::__cxa_get_globals());
    if (globals == nullptr || globals->CaughtExceptions == nullptr ||
        !IsCxxException(&globals->CaughtExceptions->UnwindHeader)) {
        return nullptr;
    }
    return ThrownObject(&globals->CaughtExceptions->UnwindHeader);
}

}  // namespace zivovaduv
