/*
 * Implements the running library's options. Each notified change serialises the options behind a
 * leading byte 1 into a newly created shared block for the running module, and only then frees the
 * block published before. The destructor frees the last one. On the options object that the
 * services name as current, Activated and FreezeActivate also drive the watchdog.
 */
#include "exception/base/options/module_options_ex.h"

#include <cstring>
#include <vector>

#include "exception/base/utils/services.h"

namespace zivovaduv {

TZivovaDuvModuleOptionsEx::~TZivovaDuvModuleOptionsEx() {
    FreeSharedBlock(published_);
}

void TZivovaDuvModuleOptionsEx::DoChange() {
    TZivovaDuvModuleOptions::DoChange();
    std::vector<std::uint8_t> image{1};
    SaveToStream(image);
    TSharedBlock block = RecreateSharedBlock(kModuleBlockPrefix, RunningModuleId(),
                                             static_cast<std::uint32_t>(image.size()));
    std::memcpy(block.Data(), image.data(), image.size());
    FreeSharedBlock(published_);
    published_ = block;
}

bool TZivovaDuvModuleOptionsEx::IsCurrentOptions() const {
    return Services().CurrentOptions() == this;
}

void TZivovaDuvModuleOptionsEx::UpdateWatchdog() {
    // The watchdog runs only while both switches are on.
    Services().SetWatchdogRunning(Activated() && FreezeActivate());
}

// The running module's switches change the watchdog, and only on a real change; any other
// options object just stores the value.
void TZivovaDuvModuleOptionsEx::SetSwitch(bool value, bool stored,
                                          const std::function<void()>& store) {
    if (!IsCurrentOptions()) {
        store();
    } else if (value != stored) {
        store();
        UpdateWatchdog();
    }
}

void TZivovaDuvModuleOptionsEx::SetActivated(bool value) {
    SetSwitch(value, Activated(), [&] {
        TZivovaDuvModuleOptions::SetActivated(value);
        // store also runs for objects that are not current, so this check keeps them from changing
        // the library switch.
        if (IsCurrentOptions()) {
            Services().SetLibrarySwitch(value);
        }
    });
}

void TZivovaDuvModuleOptionsEx::SetFreezeActivate(bool value) {
    SetSwitch(value, FreezeActivate(), [&] { TZivovaDuvModuleOptions::SetFreezeActivate(value); });
}

}  // namespace zivovaduv
