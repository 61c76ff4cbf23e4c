/*
 * Prepares one report for sending. It gives the report a copy of the options of its own, through
 * Assign into a new object, and a fresh private folder under the temp folder. It also copies the
 * current screenshot into that folder. Place tells the pipeline which optional files are present,
 * and the destructor deletes the folder with everything in it.
 */
#include "exception/report/send/send_job.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "exception/base/errors.h"
#include "exception/base/utils/paths.h"

namespace zivovaduv {

namespace fs = std::filesystem;

TSendJob::TSendJob(const TZivovaDuvModuleOptions& options, TSendReportData data)
    : FOptions(std::make_unique<TZivovaDuvModuleOptions>(options.ModuleFileName(), false)),
      FData(std::move(data)) {
    FOptions->Assign(&options);
    const std::string temp = GetTempFolder();
    std::string pattern = temp + "send-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern's buffer is passed,
    // and creates the folder with owner-only access.
    if (temp.empty() || mkdtemp(pattern.data()) == nullptr) {
        throw EZivovaDuvError("Cannot make a folder for sending the report");
    }
    FFolder = pattern + PathDelim;
    // The next exception saves its screenshot over this one's; a copy of its own keeps what
    // this report showed.
    const std::string screenshot = GetTakenScreenshotFileName(options);
    if (!screenshot.empty() && FileExists(screenshot)) {
        std::error_code error;
        // A failed copy is ignored and only leaves FScreenshotTaken false, so the report goes
        // without a picture.
        FScreenshotTaken =
            fs::copy_file(screenshot, GetScreenshotFileName(options, FFolder), error);
    }
}

TSendJob::~TSendJob() {
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
}

TReportFilesPlace TSendJob::Place() const {
    // The last HTML page counts as present when its text is not empty.
    return {FFolder, FScreenshotTaken, !FData.LastHTMLPage.empty()};
}

}  // namespace zivovaduv
