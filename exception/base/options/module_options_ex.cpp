#include "exception/base/options/module_options_ex.h"

#include <cstring>
#include <vector>

namespace zivovaduv {

namespace {

TZivovaDuvOptionsSeams DefaultSeams() {
    TZivovaDuvOptionsSeams seams;
    seams.CurrentOptions = []() -> TZivovaDuvModuleOptions* { return nullptr; };
    seams.SetWatchdogRunning = [](bool) {};
    seams.SetLibrarySwitch = [](bool) {};
    return seams;
}

}  // namespace

// Never freed: the library's finalisation resets the seams after the program's static objects
// are gone.
TZivovaDuvOptionsSeams& OptionsSeams() {
    static auto* seams = new TZivovaDuvOptionsSeams(DefaultSeams());
    return *seams;
}

void ResetOptionsSeams() {
    OptionsSeams() = DefaultSeams();
}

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
    return OptionsSeams().CurrentOptions() == this;
}

void TZivovaDuvModuleOptionsEx::UpdateWatchdog() {
    OptionsSeams().SetWatchdogRunning(Activated() && FreezeActivate());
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
        if (IsCurrentOptions()) {
            OptionsSeams().SetLibrarySwitch(value);
        }
    });
}

void TZivovaDuvModuleOptionsEx::SetFreezeActivate(bool value) {
    SetSwitch(value, FreezeActivate(), [&] { TZivovaDuvModuleOptions::SetFreezeActivate(value); });
}

}  // namespace zivovaduv
