#pragma once

#include <sys/types.h>
#include <sys/ucontext.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the library's own detectors (the frozen-application watchdog, the leak catcher)
// hand what they caught to the exception processing. The processing installs its
// dispatcher at start-up; until then, and after it is removed, the reports are dropped.
// The slot is a plain function pointer so that the leak catcher can still reach it after
// the program's static objects are gone.
namespace zivovaduv {

// A thread caught at one moment: its registers and a copy of its stack from the stack
// pointer upwards (at most the size of the copy buffer).
struct TCapturedThread {
    pid_t ThreadId = 0;
    gregset_t Registers{};
    std::uintptr_t StackPointer = 0;
    // One past the highest address of the thread's stack.
    std::uintptr_t StackTop = 0;
    // The bytes from StackPointer on; StackCopy[i] was at StackPointer + i.
    const std::uint8_t* StackCopy = nullptr;
    std::size_t StackCopySize = 0;

    std::uintptr_t ProgramCounter() const {
        return static_cast<std::uintptr_t>(Registers[REG_RIP]);
    }
};

// One item of a call stack prepared by the detector (the leaks' stacks): a code address
// with the leaked block's class name ("Data" for raw memory), size and count.
struct TPreparedStackItem {
    std::uintptr_t Address = 0;
    std::string ClassName;
    std::size_t Size = 0;
    std::size_t Count = 0;
    // Items of one leak share the number; leaks are numbered from 0.
    std::size_t Leak = 0;
};

struct TCapturedReport {
    // "EFrozenApplication", "EMemoryLeak", "EMemoryOverrun" or "EMultiFree".
    std::string ExceptionClass;
    std::string Message;
    // The thread the report is about.
    pid_t ThreadId = 0;
    // Where the exception counts as raised; 0 when there is no such place.
    std::uintptr_t Address = 0;
    // The caught thread's state, for a thread that was stopped to look at it; else null.
    const TCapturedThread* Thread = nullptr;
    // The call stack to report instead of walking one; empty when the processing walks it.
    std::vector<TPreparedStackItem> PreparedStack;
};

using TReportDispatcher = void (*)(const TCapturedReport& report);

// Null removes the dispatcher.
void SetReportDispatcher(TReportDispatcher dispatcher) noexcept;
// Hands Report to the dispatcher when there is one; true when there was.
bool DispatchCapturedReport(const TCapturedReport& report) noexcept;

}  // namespace zivovaduv
