#pragma once

#include <optional>

#include "exception/report/gui/gui_adapter.h"
#include "exception/report/screenshot/screenshot.h"

namespace zivovaduv {

enum class TCaptureRegion {
    ActiveWindow,
    ProcessWindows,
};

struct TX11CaptureResult {
    TScreenshotResult Result = TScreenshotResult::Failed;
    TScreenshotCapture Capture;
};

// Reads the region from the X server named by DISPLAY, frames FocusRect (screen
// coordinates) and draws the cursor.
TX11CaptureResult CaptureX11(TCaptureRegion region, const std::optional<TScreenRect>& focusRect);

}  // namespace zivovaduv
