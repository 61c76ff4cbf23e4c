/*
 * Keeps at most one screenshot of the program, behind a mutex, between the capture for an
 * exception and its release. CaptureScreenshot picks the region from the attach options and passes
 * the recorded focus rectangle to CaptureX11. On success it replaces the held capture; on any
 * other result it drops it. WriteScreenshotPNG and SaveScreenshotToFile turn whatever is held into
 * PNG bytes and leave it in place. FreeScreenshot drops it.
 */
#include "exception/report/screenshot/screenshot.h"

#include <fstream>
#include <mutex>

#include "exception/base/options/option_bits.h"
#include "exception/report/files/report_files.h"
#include "exception/report/gui/gui_adapter.h"
#include "exception/report/png/octree_quantizer.h"
#include "exception/report/png/png_writer.h"
#include "exception/report/screenshot/x11_capture.h"

namespace zivovaduv {

namespace {

std::mutex stateLock;
// Made on first use: the library may run before this file's static objects are
// constructed (an exception in a static initialiser of the program).
std::optional<TScreenshotCapture>& held() {
    // The optional is allocated and never deleted, so it also stays valid while static objects are
    // being destroyed.
    static auto* value = new std::optional<TScreenshotCapture>;
    return *value;
}

}  // namespace

TScreenshotResult CaptureScreenshot(const TZivovaDuvModuleOptions& options) {
    // The mark is cleared first, so after a failed capture the previous exception's screenshot is
    // not reported as taken.
    SetScreenshotTaken(false);
    const TCaptureRegion region = (options.AttachOptions() & kAttachForegroundWindowOnly) != 0
                                      ? TCaptureRegion::ActiveWindow
                                      : TCaptureRegion::ProcessWindows;
    TX11CaptureResult capture;
    try {
        // The X work runs outside the state lock; only swapping the held capture is guarded, and
        // any exception from the capture is reported as Failed.
        capture = CaptureX11(region, RecordedFocus().ControlRect);
    } catch (...) {
        capture.Result = TScreenshotResult::Failed;
    }
    std::lock_guard<std::mutex> guard(stateLock);
    if (capture.Result == TScreenshotResult::Captured) {
        held() = std::move(capture.Capture);
    } else {
        held().reset();
    }
    return capture.Result;
}

bool WriteScreenshotPNG(std::vector<std::uint8_t>& stream) {
    std::lock_guard<std::mutex> guard(stateLock);
    if (!held()) {
        return false;
    }
    // The RGB image is reduced to an indexed image before PNG encoding; the held capture stays, so
    // it can be written again.
    WritePNG(QuantizeImage(held()->Image), stream);
    return true;
}

bool SaveScreenshotToFile(const std::string& fileName) {
    if (fileName.empty()) {
        return false;
    }
    try {
        std::vector<std::uint8_t> stream;
        if (!WriteScreenshotPNG(stream)) {
            return false;
        }
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(stream.data()),
                   static_cast<std::streamsize>(stream.size()));
        // The stream is closed before fail() is checked, so an error while flushing also counts as
        // a failed write.
        file.close();
        if (file.fail()) {
            return false;
        }
        // The mark is set only after the whole file has been written.
        SetScreenshotTaken(true);
        return true;
    } catch (...) {
        return false;
    }
}

void FreeScreenshot() {
    std::lock_guard<std::mutex> guard(stateLock);
    held().reset();
}

}  // namespace zivovaduv
