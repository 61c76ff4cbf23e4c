#include "app/startup/program_halt.h"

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
    // run, so none of them can hold the process up or put another status in its place.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace velkoran
