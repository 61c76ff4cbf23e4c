/*
 * Turns a detector report into a typed exception object and passes it to DispatchException.
 * DispatchDetectorReport chooses the class from the report's class name and uses EMemoryLeak for
 * any name it does not recognise. Dispatch then builds the request. For a report with a captured
 * thread, Dispatch rebuilds a machine context from the saved registers and walks the stack copy.
 * For a report with prepared leak addresses, it resolves those addresses into a stack. Otherwise
 * it passes no prepared stack and leaves the walk to the dispatch.
 */
#include "exception/processing/captured_reports.h"

#include <sys/ucontext.h>

#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>

#include "exception/base/options/option_bits.h"
#include "exception/capture/modules/modules_list.h"
#include "exception/capture/stack/source_info.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_state.h"

namespace zivovaduv {

namespace {

// The stopped thread's stack, walked in the copy taken while it was stopped: by now the
// thread has moved on and its own stack holds other frames.
std::unique_ptr<TZivovaDuvStackList> WalkCapturedThread(const TCapturedThread& thread,
                                                        std::uintptr_t address) {
    TStackWalk walk;
    walk.StartAddress = address;
    // The faulting address heads the list only when it is known, that is, non-zero.
    walk.AddStartAddress = address != 0;
    // Both bounds lie inside the copy, so the walk reads only the buffer filled at capture time.
    walk.StackPointer = thread.StackCopy;
    walk.StackTop = thread.StackCopy + thread.StackCopySize;
    walk.ThreadID = static_cast<std::uint32_t>(thread.ThreadId);
    walk.Flags = kWalkAllKinds;
    return GetCallStack(walk);
}

// The leaks' stacks: of each leak the calls that resolve to a routine of known source, the
// first of them marked with the leak's type, size and count.
std::unique_ptr<TZivovaDuvStackList> ResolvePreparedStack(const TCapturedReport& report) {
    auto list = std::make_unique<TZivovaDuvStackList>();
    const auto thread = static_cast<std::uint32_t>(report.ThreadId);
    std::optional<std::size_t> markedLeak;
    for (const TPreparedStackItem& prepared : report.PreparedStack) {
        for (TZivovaDuvAddressInfo& info :
             GetSourceItems(prepared.Address, thread, list->Count() == 0, false)) {
            // Frames without debug information are left out, so a leak whose frames all lack it
            // appears in no entry.
            if (!HasDebugInfo(info)) {
                continue;
            }
            // The first kept frame of each new leak carries the mark. For example, frames of leaks
            // 0, 0, 1 mark the first frame of leak 0 and the frame of leak 1.
            if (markedLeak != prepared.Leak) {
                info.Leak = TLeakMark{prepared.ClassName, prepared.Size,
                                      static_cast<std::uint32_t>(prepared.Count)};
                markedLeak = prepared.Leak;
            }
            list->Add(std::move(info));
        }
    }
    return list;
}

template <typename TClass>
bool Dispatch(const TCapturedReport& report) {
    // The exception lives on this frame, so request.Object is valid only until DispatchException
    // returns.
    TClass exception(report.Message);
    TDispatchRequest request;
    request.Object = &exception;
    request.Type = &typeid(TClass);
    request.Address = report.Address;
    request.ThreadID = report.ThreadId;
    request.ModuleHandle = RunningModuleHandle();
    ucontext_t context;
    std::unique_ptr<TZivovaDuvStackList> stack;
    if (report.Thread != nullptr) {
        // Only the general registers are filled in; every other context field stays zero.
        std::memset(&context, 0, sizeof context);
        std::memcpy(context.uc_mcontext.gregs, report.Thread->Registers,
                    sizeof context.uc_mcontext.gregs);
        request.Context = &context;
        request.StackPointer = report.Thread->StackPointer;
        request.StackTop = report.Thread->StackTop;
        stack = WalkCapturedThread(*report.Thread, report.Address);
    } else if (!report.PreparedStack.empty()) {
        stack = ResolvePreparedStack(report);
    }
    // Ownership passes to DispatchException, which deletes the list whether or not the report is
    // processed.
    request.PreparedCallStack = stack.release();
    return DispatchException(request);
}

}  // namespace

void DispatchDetectorReport(const TCapturedReport& report) {
    const std::string& name = report.ExceptionClass;
    if (name == "EMemoryLeak") {
        // The leaks' report has no faulting code to show.
        if (TZivovaDuvModuleRef module = FindModuleInfo(RunningModuleHandle())) {
            // The flag is cleared in the running module's options and is not restored here.
            module->Options->SetLogOptions(module->Options->LogOptions() & ~kLogAssemblerAndCPU);
        }
    }
    if (name == "EFrozenApplication") {
        Dispatch<EFrozenApplication>(report);
    } else if (name == "EMemoryOverrun") {
        Dispatch<EMemoryOverrun>(report);
    } else if (name == "EMultiFree") {
        Dispatch<EMultiFree>(report);
    } else {
        // Every other class name, EMemoryLeak included, is dispatched as EMemoryLeak.
        Dispatch<EMemoryLeak>(report);
    }
}

}  // namespace zivovaduv
