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
    std::fflush(nullptr);
    std::exit(status);
}

}  // namespace velkoran
