/*
 * The tracker-independent part of filing a report: title and search texts, and Send, which asks
 * the factory for a connection, opens it, runs the tracker's Dialogue and closes it.
 * SendHTTPReport chooses the sender for the tracker kind and turns any std::exception into
 * btUnknown.
 */
#include "exception/report/trackers/http_send_report.h"

#include <exception>

#include "exception/base/errors.h"
#include "exception/report/trackers/tracker_senders.h"

namespace zivovaduv {

std::string BugReportTitle(const TBugReportValues& values) {
    // For example, version "2.1", class "EAccessViolation" and ID "1A2B" give "[v2.1 - 1]:
    // EAccessViolation (1A2B)", which ends in the search text.
    return "[v" + values.Version + " - 1]: " + values.ExceptionClass + " (" + values.ExceptionID +
           ")";
}

std::string BugReportSearchText(const TBugReportValues& values) {
    return values.ExceptionClass + " (" + values.ExceptionID + ")";
}

THTTPSendReport::THTTPSendReport(THTTPConnectionFactory connectionClass)
    : FConnectionClass(std::move(connectionClass)) {}

void THTTPSendReport::SetConnectionClass(THTTPConnectionFactory connectionClass) {
    FConnectionClass = std::move(connectionClass);
}

TBugTrackerResult THTTPSendReport::Send(const TBugReportValues& values, THTTPResponse& response) {
    std::unique_ptr<THTTPConnectionBase> connection =
        FConnectionClass(values.TrackerURL, values.ProxyURL);
    // An exception from Open or Dialogue leaves Send without closing the connection;
    // SendHTTPReport then answers btUnknown.
    connection->Open();
    const TBugTrackerResult result = Dialogue(*connection, values, response);
    try {
        // Only EZivovaDuvError from Close is swallowed, so the dialogue's result still stands.
        connection->Close();
    } catch (const EZivovaDuvError&) {
        // A connection that never opened cannot close; the dialogue already said where the
        // filing failed.
    }
    return result;
}

std::unique_ptr<THTTPSendReport> MakeBugTrackerSender(TBugTracker tracker,
                                                      THTTPConnectionFactory connectionClass) {
    switch (tracker) {
        case TBugTracker::Bugzilla:
            return std::make_unique<THTTPBugzillaSendReport>(std::move(connectionClass));
        case TBugTracker::FogBugz:
            return std::make_unique<THTTPFogBugzSendReport>(std::move(connectionClass));
        case TBugTracker::Mantis:
            return std::make_unique<THTTPMantisSendReport>(std::move(connectionClass));
    }
    // A tracker value outside the three known ones gives null, which SendHTTPReport reports as
    // btUnknown.
    return nullptr;
}

TBugTrackerResult SendHTTPReport(const THTTPConnectionFactory& connectionClass, TBugTracker tracker,
                                 const TBugReportValues& values) {
    try {
        THTTPResponse response;
        const std::unique_ptr<THTTPSendReport> sender =
            MakeBugTrackerSender(tracker, connectionClass);
        return sender ? sender->Send(values, response) : btUnknown;
    } catch (const std::exception&) {
        return btUnknown;
    }
}

}  // namespace zivovaduv
