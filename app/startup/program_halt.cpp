#include "app/startup/program_halt.h"

#include "framework/client_shutdown.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace velkoran {

namespace {

ScopedHaltTrap* installedTrap = nullptr;

}  // namespace

ScopedHaltTrap::ScopedHaltTrap() : previous_(installedTrap) {
    installedTrap = this;
}

ScopedHaltTrap::~ScopedHaltTrap() {
    installedTrap = previous_;
}

void Halt(int status) {
    if (installedTrap != nullptr) {
        if (!installedTrap->status_) {
            installedTrap->status_ = status;
        }
        throw ProgramHalt(status);
    }
    // At once: the exit handlers of the libraries (the database engine's among them) do not
    // run, so none of them can hold the process up or put another status in its place. Only
    // the quick-exit handlers run: the exception library's removes its private temporary
    // files, a report's screenshot among them. The database client is shut down first, for
    // a few seconds at most, so that the engine's files do not pile up in its lock folder
    // with every such end.
    std::fflush(nullptr);
    ShutDownDatabaseClient(std::chrono::seconds(2));
    std::quick_exit(status);
}

}  // namespace velkoran
