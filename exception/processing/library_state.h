#pragma once

#include <atomic>
#include <cstdint>

#include "exception/base/options/module_options_ex.h"
#include "exception/report/text/report_data.h"

// The library's process-wide switches, set by start-up and finalisation and read by the
// processing.
namespace zivovaduv {

struct TLibraryState {
    std::atomic<bool> Active{false};
    std::atomic<bool> StartupPhase{true};
    std::atomic<bool> FinalizationPhase{false};
    // From here on RunInExceptionThread does nothing.
    std::atomic<bool> LateFinalization{false};
    std::atomic<bool> TerminateRequested{false};
    TProgramKind ProgramKind = TProgramKind::Console;
    // The options the processing of one exception works with.
    TZivovaDuvModuleOptionsEx ProcessingOptions{"", false};
};

TLibraryState& LibraryState();

inline bool ZivovaDuvActive() {
    return LibraryState().Active.load();
}

// Load address of the module this copy of the library is linked into.
std::uintptr_t RunningModuleHandle();
// Load address of the program.
std::uintptr_t MainModuleHandle();

}  // namespace zivovaduv
