#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/report/trackers/http_send_report.h"
#include "exception/report/web/send_progress.h"

namespace zivovaduv {

// What the pipeline hands the tracker step; the report's own values come from the report
// text, which another part of the library builds.
struct TBugTrackerSendContext {
    const TZivovaDuvModuleOptions& Options;
    std::vector<std::string> Attachments;  // the first one is filed, normally the report zip
    std::string Version;
    std::string ExceptionClass;
    std::string ExceptionID;
    std::string ExceptionMessage;
    TSendProgressSink& Progress;
    std::function<void()> CloseSendProgress;
};

struct TBugTrackerOutcome {
    bool Success = false;
    // The already-closed message was shown, so the pipeline shows no result message.
    bool MessageShown = false;
};

// The pipeline's web step for send modes 4 (Bugzilla), 5 (FogBugz) and 6 (Mantis). Codes 0
// and 1 count as success; code 1 shows the already-closed message; the others are recorded
// as the library's last error.
TBugTrackerOutcome SendToBugTracker(const TBugTrackerSendContext& context);

// The customised text of a tracker result; empty for btSent.
std::string BugTrackerResultText(const TZivovaDuvModuleOptions& options, TBugTrackerResult result);

}  // namespace zivovaduv
