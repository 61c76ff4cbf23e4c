#include "exception/processing/captured_reports.h"

#include <sys/ucontext.h>

#include <cstring>
#include <memory>
#include <typeinfo>

#include "exception/capture/debugdata/source_info.h"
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
    walk.AddStartAddress = address != 0;
    walk.StackPointer = thread.StackCopy;
    walk.StackTop = thread.StackCopy + thread.StackCopySize;
    walk.ThreadID = static_cast<std::uint32_t>(thread.ThreadId);
    walk.Flags = kWalkAllKinds;
    return GetCallStack(walk);
}

std::unique_ptr<TZivovaDuvStackList> ResolvePreparedStack(const TCapturedReport& report) {
    auto list = std::make_unique<TZivovaDuvStackList>();
    const auto thread = static_cast<std::uint32_t>(report.ThreadId);
    for (std::size_t i = 0; i < report.PreparedStack.size(); ++i) {
        const TPreparedStackItem& prepared = report.PreparedStack[i];
        TZivovaDuvAddressInfo info;
        GetSourceInfo(prepared.Address, thread, info, i == 0, false);
        list->Add(std::move(info));
    }
    return list;
}

template <typename TClass>
bool Dispatch(const TCapturedReport& report) {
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
    request.PreparedCallStack = stack.release();
    return DispatchException(request);
}

}  // namespace

void DispatchDetectorReport(const TCapturedReport& report) {
    const std::string& name = report.ExceptionClass;
    if (name == "EFrozenApplication") {
        Dispatch<EFrozenApplication>(report);
    } else if (name == "EMemoryOverrun") {
        Dispatch<EMemoryOverrun>(report);
    } else if (name == "EMultiFree") {
        Dispatch<EMultiFree>(report);
    } else {
        Dispatch<EMemoryLeak>(report);
    }
}

}  // namespace zivovaduv
