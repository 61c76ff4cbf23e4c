#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "exception/base/options/module_options.h"
#include "exception/processing/exception_record.h"

// Every exception the library reports enters DispatchException. It serialises processing
// across the process, stops a thread from reporting inside its own report, and runs the
// processing road in a worker thread while the raising thread waits.
namespace zivovaduv {

struct TDispatchRequest {
    const void* Object = nullptr;
    const std::type_info* Type = nullptr;
    std::uintptr_t Address = 0;
    bool AddressIsReturn = false;  // Address is the return address of the raising call
    pid_t ThreadID = 0;            // the exception's thread; 0: the calling thread
    std::uintptr_t StackTop = 0;   // 0: taken from the raising thread
    std::uintptr_t StackPointer = 0;
    const void* Context = nullptr;
    std::uint8_t DisplayMode = 0;  // 0 automatic, 1 console or windows, 2 web
    std::uintptr_t ModuleHandle = 0;
    std::uint8_t HandlerKind = kHandlerNormal;
    bool Handled = false;
    // A call stack built by the caller; the processing takes it over.
    TZivovaDuvStackList* PreparedCallStack = nullptr;
    // The signal path wrote the exception's minimal report to the log already; the full
    // report takes its place there.
    bool MinimalReportWritten = false;
};

// True lets the caller go on with the framework's own handling: nothing was processed, or
// the processing left it to the framework. False: the library dealt with it, or must not.
bool DispatchException(const TDispatchRequest& request);

// The processing road; its result is DispatchException's. Runs in the worker, or in the
// raising thread where no worker can start.
bool ProcessException(const TDispatchRequest& request, TZivovaDuvRaiseRecord& raise);

// One pass of the program's message pump, run by the main thread every 10 ms while it waits
// for its report and a report dialog is on the screen: windows go on painting, mouse clicks
// and keys are dropped with a beep. The program installs it; without one nothing is pumped.
void SetMainThreadPump(std::function<void()> pump);

// Runs Procedure in the thread that raised the exception being processed: directly when
// none is, or when called from that thread; otherwise the raising thread runs it while it
// waits. An exception it raises is dropped.
void RunInExceptionThread(const std::function<void()>& procedure);

// The options of the running module, through which the program changes them at run time
// (switching the library or its watchdog on and off among them). Raises EAssertionFailed
// while the module has no record.
TZivovaDuvModuleOptions& CurrentZivovaDuvOptions();

// Requests termination (1) or restart (2) after the report; false while the library is not
// active.
bool SetTerminateApplication(std::uint8_t action);

// Clears the calling thread's raise data and the exception in progress.
void ClearRaiseInfo();

// In a child the process forked: the processing starts afresh on the forking thread.
void ResetProcessingInChild();

// The section code the processing has reached; the internal-error log names a failure by it.
int CurrentProcessingSection();

// The exception being processed; null between exceptions.
TZivovaDuvExceptionRecord* ExceptionInProgress();

// True on a thread that runs the processing road.
bool InsideProcessing();

// Reports an exception that a handler of the framework caught (the application's event
// dispatch, for one): under the processing lock, an object that is not given stands for the
// last raised one. True lets the framework go on with its own handling.
// In a module that is not the program, the program's own entry answers when it carries the
// library.
bool ExceptionManagerCall(const void* object, std::uintptr_t address, std::uint8_t displayMode,
                          std::uintptr_t moduleHandle);

}  // namespace zivovaduv

// The exported entry: a module that carries the library finds the program's through it.
extern "C" bool ExceptionManager(const void* object, std::uintptr_t address,
                                 std::uint8_t displayMode, std::uintptr_t moduleHandle);
