#pragma once

#include <optional>
#include <string>

#include "exception/base/utils/services.h"
#include "exception/report/viewer_channel/viewer_channel.h"

namespace zivovaduv {

// A top-most message box of Kind shown by the viewer, waiting for the user: true for yes or
// OK. Empty when the viewer is not running or has gone.
std::optional<bool> ShowViewerMessageBox(TViewerChannel& viewer, const std::string& caption,
                                         const std::string& text, TMessageBoxKind kind);

}  // namespace zivovaduv
