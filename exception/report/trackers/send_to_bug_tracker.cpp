/*
 * The pipeline step that files the report in a web bug tracker. It gathers options and context
 * into TBugReportValues, picks the tracker from the send mode, and builds connections that report
 * to the progress sink. It runs SendHTTPReport, records any failure as the last error before the
 * progress window closes, and shows the already-closed message afterwards.
 */
#include "exception/report/trackers/send_to_bug_tracker.h"
#include "exception/base/options/customized_texts.h"

#include "exception/base/utils/last_error.h"
#include "exception/base/utils/services.h"
#include "exception/report/web/http_progress_connection.h"
#include "exception/report/web/web_url.h"

namespace zivovaduv {

namespace {

std::string PortText(std::int64_t port) {
    // A port of 0 or less gives empty text, so the URL keeps its default port; 8080 gives "8080".
    return port > 0 ? std::to_string(port) : "";
}

}  // namespace

std::string BugTrackerResultText(const TZivovaDuvModuleOptions& options, TBugTrackerResult result) {
    switch (result) {
        // Sent needs no message, so the text is empty.
        case btSent:
            return {};
        case btClosed:
            return options.GetExpandedText(ztBugClosed);
        case btLogin:
            return options.GetExpandedText(ztInvalidLoginRequest);
        case btProject:
            return options.GetExpandedText(ztInvalidSelectionRequest);
        case btSearch:
            return options.GetExpandedText(ztInvalidSearchRequest);
        case btInsert:
            return options.GetExpandedText(ztInvalidInsertRequest);
        case btModify:
            return options.GetExpandedText(ztInvalidModifyRequest);
        // btUnknown and any value outside the enum fall through to the unknown-error text.
        case btUnknown:
            break;
    }
    return options.GetExpandedText(ztUnknownError);
}

TBugTrackerOutcome SendToBugTracker(const TBugTrackerSendContext& context) {
    const TZivovaDuvModuleOptions& options = context.Options;
    TBugReportValues values;
    values.Version = context.Version;
    values.ExceptionClass = context.ExceptionClass;
    // For example, tracker ID "abc" becomes "ID=abc", which the FogBugz login splits back into
    // name and value.
    values.TrackerIDField = options.BugTrackerID().empty() ? "" : "ID=" + options.BugTrackerID();
    // Only the first attachment is filed.
    values.Attachment = context.Attachments.empty() ? "" : context.Attachments.front();
    values.AssignTo = options.BugTrackerAssignTo();
    values.Category = options.BugTrackerCategory();
    values.Project = options.BugTrackerProject();
    values.Password = options.BugTrackerPassword();
    values.UserID = options.BugTrackerUserID();
    values.ProxyURL = BuildWebURL(options.ProxyURL(), options.ProxyUserID(),
                                  options.ProxyPassword(), PortText(options.ProxyPort()));
    values.TrackerURL = BuildWebURL(options.WebURL(), options.WebUserID(), options.WebPassword(),
                                    PortText(options.UploadPort()));
    values.ExceptionID = context.ExceptionID;
    values.ExceptionMessage = context.ExceptionMessage;

    // Send mode 4 gives Bugzilla, 5 gives FogBugz, and any other mode gives Mantis.
    TBugTracker tracker = TBugTracker::Mantis;
    if (options.WebSendMode() == 4) {
        tracker = TBugTracker::Bugzilla;
    } else if (options.WebSendMode() == 5) {
        tracker = TBugTracker::FogBugz;
    }
    TSendProgressSink& sink = context.Progress;
    // The sink and options are captured by reference; the connections live only inside
    // SendHTTPReport, so both stay valid for as long as they are used.
    const THTTPConnectionFactory connectionClass = [&sink, &options](std::string_view url,
                                                                     std::string_view proxy) {
        return std::make_unique<THTTPConnection>(url, proxy, sink, options);
    };
    const TBugTrackerResult result = SendHTTPReport(connectionClass, tracker, values);

    TBugTrackerOutcome outcome;
    // A closed matching report also counts as success, so the pipeline does not treat it as a
    // failure.
    outcome.Success = result == btSent || result == btClosed;
    if (!outcome.Success) {
        // Recorded while the progress window is still up, so that the user is shown it.
        SetZivovaDuvError(TZivovaDuvErrorCode::eeWebTrakerError,
                          BugTrackerResultText(options, result));
    }
    // The progress window closes only after the error has been recorded.
    context.CloseSendProgress();
    // Said also without the progress window: otherwise the pipeline would tell the user the
    // report was sent when nothing was filed.
    if (result == btClosed) {
        Services().MessageBox(options.GetExpandedText(ztInformationCaption),
                              options.GetExpandedText(ztBugClosed), TMessageBoxKind::Information);
        outcome.MessageShown = true;
    }
    return outcome;
}

}  // namespace zivovaduv
