#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "exception/base/options/module_options.h"
#include "exception/capture/modules/module_info.h"
#include "exception/capture/modules/processes_list.h"
#include "exception/capture/stack/stack_list.h"

namespace zivovaduv {

// The record of the exception being processed, handed to every event. One per process.
struct TZivovaDuvExceptionRecord {
    const void* ExceptionObject = nullptr;
    const std::type_info* ExceptionType = nullptr;  // null for a foreign exception
    std::uintptr_t ExceptionAddress = 0;
    pid_t ExceptionThreadID = 0;
    std::string ReportText;
    const TZivovaDuvModulesList* ModulesList = nullptr;
    const TZivovaDuvProcessesList* ProcessesList = nullptr;  // null when not listed
    const TZivovaDuvStackList* CallStack = nullptr;
    TZivovaDuvModuleOptions* Options = nullptr;
};

// What the dispatcher hands the processing about the raise.
struct TZivovaDuvRaiseRecord {
    bool Handled = false;  // a handler of the program caught the exception
    // The registers at the raise, when known (a ucontext_t of the raising thread).
    const void* Context = nullptr;
    // A call stack the caller built already; the processing takes it over.
    TZivovaDuvStackList* PreparedCallStack = nullptr;
    std::uintptr_t StackTop = 0;
    std::uintptr_t StackPointer = 0;
    pid_t ThreadID = 0;
    std::string FocusedClass;
    std::string FocusedText;
};

// The display-mode hint: 0 automatic, 1 console in a console program else windows, 2 web.
// The handler kind: 0 normal, 1 a safecall handler, 2 the framework thread procedure's.
inline constexpr std::uint8_t kHandlerNormal = 0;
inline constexpr std::uint8_t kHandlerSafeCall = 1;
inline constexpr std::uint8_t kHandlerFrameworkThread = 2;

}  // namespace zivovaduv
