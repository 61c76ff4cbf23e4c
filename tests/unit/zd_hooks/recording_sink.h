/*
 * TRecordingSink activates the hooks with itself when constructed and deactivates them when
 * destroyed, so its scope is the span in which hooks report. It records the raised type's class
 * name ("?" when Type is null), the last walk result, and each caught object whose handler ended.
 * Records are guarded by one mutex, and the getters return copies under that lock. The optional
 * callbacks run on the raising thread.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "exception/base/utils/class_names.h"
#include "exception/capture/hooks/raise_sink.h"

// A sink that records what the hooks hand it; active for the lifetime of the object.
class TRecordingSink : public zivovaduv::TZivovaDuvRaiseSink {
  public:
    TRecordingSink() { zivovaduv::ActivateHooks(this); }
    ~TRecordingSink() override { zivovaduv::DeactivateHooks(); }

    void ExceptionRaised(const zivovaduv::TRaiseData& raise,
                         const zivovaduv::TRaiseWalkResult& result) override {
        {
            std::lock_guard guard(lock_);
            // The name is recorded before the callback runs, so a raise is listed even when the
            // callback then raises.
            raised_.push_back(raise.Type ? zivovaduv::ClassName(*raise.Type) : "?");
            last_ = result;
        }
        // Runs after the lock is released.
        if (OnRaised) {
            OnRaised();
        }
    }
    void HandlerEnded(const void* caughtObject, const zivovaduv::TRaiseData&) override {
        std::lock_guard guard(lock_);
        ended_.push_back(caughtObject);
        if (OnEnded) {
            OnEnded();
        }
    }
    // Fault captures are ignored.
    void FaultCaptured(const zivovaduv::TFaultCapture&) override {}

    // Returns a copy, so callers can compare it while other threads keep appending.
    std::vector<std::string> Raised() {
        std::lock_guard guard(lock_);
        return raised_;
    }
    std::vector<const void*> Ended() {
        std::lock_guard guard(lock_);
        return ended_;
    }
    zivovaduv::TRaiseWalkResult Last() {
        std::lock_guard guard(lock_);
        return last_;
    }

    // Run inside the hooks, on the raising thread.
    void (*OnRaised)() = nullptr;
    void (*OnEnded)() = nullptr;

  private:
    std::mutex lock_;
    std::vector<std::string> raised_;
    std::vector<const void*> ended_;
    zivovaduv::TRaiseWalkResult last_;
};
