#include "exception/processing/terminate_handler.h"

#include <atomic>
#include <cstdlib>
#include <exception>

#include "exception/base/utils/paths.h"
#include "exception/capture/hooks/cxa_exception.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/hooks/raise_sink.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_state.h"
#include "exception/processing/processing_state.h"

namespace zivovaduv {

namespace {

std::atomic<std::terminate_handler> previousHandler{nullptr};

// The exception being terminated on, unless its report was made when it was raised.
void ReportTerminatingException() {
    const void* object = HandledExceptionObject();
    if (object == nullptr || object == ProcessingState().LastReportedObject.load()) {
        return;
    }
    ExceptionManagerCall(nullptr, 0, 0, RunningModuleHandle());
}

[[noreturn]] void OnTerminate() {
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true) && HooksActive()) {
        try {
            ReportTerminatingException();
        } catch (...) {
        }
    }
    // The abort that ends the program is not reported again, and runs no exit handler: the
    // report files go now.
    ThreadRaiseState().UnhandledDispatched = true;
    RemoveTempFolder();
    if (const std::terminate_handler previous = previousHandler.load()) {
        previous();
    }
    std::abort();
}

}  // namespace

void InstallTerminateHandler() {
    const std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate) {
        previousHandler.store(previous);
    }
}

void UninstallTerminateHandler() {
    if (std::get_terminate() == OnTerminate) {
        std::set_terminate(previousHandler.load());
    }
}

}  // namespace zivovaduv
