/*
 * Walks the calling thread's stack with the unwinder and skips every frame up to and including the
 * one whose routine begins at the hook's entry. It then keeps the return addresses of the frames
 * beyond it until the limit.
 */
#include "exception/capture/hooks/stack_capture.h"

#include <unwind.h>

namespace zivovaduv {

namespace {

struct TCapture {
    std::uintptr_t HookEntry;
    std::size_t MaxFrames;
    bool PastHook;
    std::vector<std::uintptr_t>* Addresses;
};

_Unwind_Reason_Code Visit(_Unwind_Context* context, void* data) {
    auto& capture = *static_cast<TCapture*>(data);
    if (!capture.PastHook) {
        // The matching frame is the hook's own and is skipped too, so collection starts at its
        // caller.
        capture.PastHook = _Unwind_GetRegionStart(context) == capture.HookEntry;
        return _URC_NO_REASON;
    }
    // With maxFrames 0 the first caller frame stops the walk, giving an empty result.
    if (capture.Addresses->size() >= capture.MaxFrames) {
        return _URC_END_OF_STACK;
    }
    capture.Addresses->push_back(_Unwind_GetIP(context));
    return _URC_NO_REASON;
}

}  // namespace

std::vector<std::uintptr_t> CaptureCallerStack(std::uintptr_t hookEntry, std::size_t maxFrames) {
    std::vector<std::uintptr_t> addresses;
    addresses.reserve(maxFrames);
    TCapture capture{hookEntry, maxFrames, false, &addresses};
    _Unwind_Backtrace(Visit, &capture);
    return addresses;
}

}  // namespace zivovaduv
