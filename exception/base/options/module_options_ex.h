#pragma once

#include <functional>
#include <string>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/shared_block.h"

namespace zivovaduv {

// The options class the running library makes: each notified change is published into
// the process's "MODULE" shared block (a byte 1, then the options image) so that every
// module of the process sees the same options, and the running module's switches start
// and stop the watchdog (through the library's services).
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
