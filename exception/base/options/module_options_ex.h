#pragma once

#include <functional>
#include <string>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/shared_block.h"

namespace zivovaduv {

// What the options need from the running library's processing and watchdog.
struct TZivovaDuvOptionsSeams {
    // The options of the running module, or null while there are none. Default: null.
    std::function<TZivovaDuvModuleOptions*()> CurrentOptions;
    // Starts (true) or stops (false) the frozen-application watchdog. Default: nothing.
    std::function<void(bool run)> SetWatchdogRunning;
    // Switches the library on (true) or off (false) for the running module: off, nothing is
    // reported and the program behaves as without the library. Default: nothing.
    std::function<void(bool on)> SetLibrarySwitch;
};

// The live set, filled with the defaults; never leave an entry empty.
TZivovaDuvOptionsSeams& OptionsSeams();
void ResetOptionsSeams();

// The options class the running library makes: each notified change is published into
// the process's "MODULE" shared block (a byte 1, then the options image) so that every
// module of the process sees the same options, and the running module's switches start
// and stop the watchdog.
class TZivovaDuvModuleOptionsEx : public TZivovaDuvModuleOptions {
  public:
    using TZivovaDuvModuleOptions::TZivovaDuvModuleOptions;
    ~TZivovaDuvModuleOptionsEx() override;

    void SetActivated(bool value) override;
    void SetFreezeActivate(bool value) override;

  protected:
    void DoChange() override;

  private:
    bool IsCurrentOptions() const;
    void UpdateWatchdog();
    void SetSwitch(bool value, bool stored, const std::function<void()>& store);

    TSharedBlock published_;
};

}  // namespace zivovaduv
