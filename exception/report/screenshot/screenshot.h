#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/report/png/indexed_image.h"

// The picture of the program's windows taken when an exception is caught, with red frames
// around the control that had the focus and the mouse cursor drawn in. It is taken over X11
// on a connection of its own, so the reporting thread may take it while the GUI thread
// waits. One capture is held at a time, from CaptureScreenshot to FreeScreenshot.
namespace zivovaduv {

// A captured picture and where its top left corner lies on the screen.
struct TScreenshotCapture {
    TRgbImage Image;
    int OriginX = 0;
    int OriginY = 0;
};

enum class TScreenshotResult {
    Captured,
    NoDisplay,  // no X server to ask: the report goes without a picture
    Failed,
};

// With AttachOptions flag 32 the active window is taken; otherwise the bounding rectangle
// of this process's visible windows, or the whole screen when they give none. The focus
// comes from RecordFocusSnapshot. Clears the taken mark of the previous exception.
TScreenshotResult CaptureScreenshot(const TZivovaDuvModuleOptions& options);

// Writes the held capture as a PNG file and marks the screenshot as taken; false, with no
// mark, for an empty name, no capture or a failed write.
bool SaveScreenshotToFile(const std::string& fileName);

// Appends the held capture as PNG to Stream; false when there is none.
bool WriteScreenshotPNG(std::vector<std::uint8_t>& stream);

void FreeScreenshot();

}  // namespace zivovaduv
