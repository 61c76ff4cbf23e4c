#pragma once

#include <cstdint>
#include <vector>

namespace zivovaduv {

// The calling thread's return addresses from the caller of the hook whose entry is HookEntry
// outwards, at most MaxFrames of them.
std::vector<std::uintptr_t> CaptureCallerStack(std::uintptr_t hookEntry, std::size_t maxFrames);

}  // namespace zivovaduv
