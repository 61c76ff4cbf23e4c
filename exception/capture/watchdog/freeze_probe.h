#pragma once

#include <chrono>

// How the watchdog reaches the program's main window. The library knows no GUI toolkit:
// the program installs a probe that speaks to its own (see exception/qt for Qt's).
namespace zivovaduv {

enum class TProbeAnswer {
    // The no-op ran on the main thread: the window answers.
    Alive,
    // Nothing ran within the time allowed.
    NoAnswer,
    // The no-op ran but the program has no main window any more; counts as answering.
    NoWindow,
};

class TFreezeProbe {
  public:
    virtual ~TFreezeProbe() = default;
    // True when the program shows its main window (visible, not empty, not a tool window).
    // Waits at most Timeout; called from the watchdog thread.
    virtual bool FindMainWindow(std::chrono::milliseconds timeout) = 0;
    // Queues a no-op for the main thread and waits at most Timeout for it to run. While an
    // earlier no-op is still unanswered, waits for that one instead of queuing another.
    virtual TProbeAnswer Probe(std::chrono::milliseconds timeout) = 0;
};

}  // namespace zivovaduv
