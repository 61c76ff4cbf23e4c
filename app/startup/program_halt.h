#pragma once

#include <optional>

namespace velkoran {

// Ends the program at once, from anywhere: the process exits with the status, no close handler
// or exit handler runs (only the quick-exit handlers do) and nothing after the call point
// executes. The database client is shut down first, waiting a few seconds at most.
//
// Under a ScopedHaltTrap (tests) the process goes on instead: the trap records the status and
// Halt throws ProgramHalt, which derives from no standard class so that no handler that reports
// an error and carries on stops it. The application object catches it at the edge of an event
// handler and leaves its event loops.
[[noreturn]] void Halt(int status);

class ProgramHalt {
  public:
    explicit ProgramHalt(int status) : status_(status) {}
    int Status() const { return status_; }

  private:
    int status_;
};

class ScopedHaltTrap {
  public:
    ScopedHaltTrap();
    ~ScopedHaltTrap();
    ScopedHaltTrap(const ScopedHaltTrap&) = delete;
    ScopedHaltTrap& operator=(const ScopedHaltTrap&) = delete;

    // The status of the first halt met while the trap was set.
    std::optional<int> Status() const { return status_; }

  private:
    friend void Halt(int status);
    ScopedHaltTrap* previous_;
    std::optional<int> status_;
};

// The exit status of a program ended by one of its start-up checks.
inline constexpr int kFatalStartStatus = 1;

}  // namespace velkoran
