#pragma once

#include <atomic>

namespace zivovaduv {

// While set, every other process seems to end between the opening of its /proc stat file and
// the reading of it.
extern std::atomic<bool> otherProcessesEndAsTheirStatIsRead;

}  // namespace zivovaduv
