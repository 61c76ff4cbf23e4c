#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <typeinfo>

// The answers of the handled decision. One exception passes the raise hooks more than once
// (raise, rethrow) and loops raise the same one again and again, so the last answers are kept.
namespace zivovaduv {

enum class THandlerKind : std::uint8_t {
    None = 0,
    CatchAll = 1,  // catch (...)
    Typed = 2,     // a clause naming a class
};

// Result codes: the first handler is the program's own, or the framework thread
// procedure's, which only ends the thread.
inline constexpr std::uint8_t kResultNormal = 0;
inline constexpr std::uint8_t kResultFrameworkThread = 2;

struct THandledDecision {
    bool Handled = false;
    int Count = 0;  // handling frames found
    std::uint8_t ResultCode = kResultNormal;
    THandlerKind FirstKind = THandlerKind::None;
    // Frames from the raising code to the first handling frame (0: the raising code itself).
    int HandlerDepth = 0;
};

class TDecisionCache {
  public:
    static constexpr std::size_t kCapacity = 10;

    // Key: the exception's type (null for a foreign exception), the raise address and the
    // frame address of the raising code, so the same raise at another stack depth is decided
    // again.
    bool FindDecision(const std::type_info* type, std::uintptr_t address, std::uintptr_t frameHead,
                      THandledDecision& decision);
    // Appends; once full, the oldest entry gives way.
    void StoreDecision(const std::type_info* type, std::uintptr_t address, std::uintptr_t frameHead,
                       const THandledDecision& decision);

  private:
    struct TEntry {
        const std::type_info* Type;
        std::uintptr_t Address;
        std::uintptr_t FrameHead;
        THandledDecision Decision;
    };
    std::mutex lock_;
    TEntry entries_[kCapacity] = {};
    std::size_t used_ = 0;
};

// The process's cache.
TDecisionCache& DecisionCache();

}  // namespace zivovaduv
