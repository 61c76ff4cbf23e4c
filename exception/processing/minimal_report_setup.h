#pragma once

#include "exception/base/options/module_options.h"

namespace zivovaduv {

// Tells the signal path where the minimal reports go and in which words: the log the options
// name (none when they keep no log), the internal-error log, the customised texts.
void PrepareMinimalReportsFor(const TZivovaDuvModuleOptions& options);

}  // namespace zivovaduv
