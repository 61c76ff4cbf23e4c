/*
 * Files a report in FogBugz through default.asp. It logs in, searches open and closed cases for
 * the exception's search text, then either creates a case from the new-case form or edits the
 * found case with its title counter raised. Each request is built from the page the previous
 * request left on the connection. AddCaseInputs carries the case form's hidden state into both the
 * create and the edit post. The first failing step decides the result.
 */
#include "exception/report/trackers/tracker_senders.h"

namespace zivovaduv {

namespace {

constexpr const char* kPage = "default.asp";
// Both new and edited cases are posted to this page.
constexpr const char* kSubmitPage = "default.asp?pre=preSubmitBug";
constexpr const char* kCaseListCell = "<td style=\"white-space: nowrap\">";

// Copies the case form's own fields from the current page; it must run after that form was
// fetched.
void AddCaseInputs(THTTPConnectionBase& c) {
    for (const char* name :
         {"command", "dtTimeStamp", "ixBug", "ixBugEventLatest", "ixPersonLastOwner",
          "ixDiscussTopic", "ixScreenshot", "sOriginalTitle"}) {
        c.AddInputField(name);
    }
}

}  // namespace

TBugTrackerResult THTTPFogBugzSendReport::Dialogue(THTTPConnectionBase& c,
                                                   const TBugReportValues& values,
                                                   THTTPResponse& response) {
    c.Progress(hpLogin, 0);
    c.StartRequest(kPage, TRequestKind::PostUrlEncoded);
    c.AddField("pre", "preLogon");
    c.AddField("sPerson", values.UserID);
    c.AddField("sPassword", values.Password);
    c.AddField("fRememberPassword", "0");
    if (!values.TrackerIDField.empty()) {
        // For example, "ID=abc" sends field "ID" with value "abc"; text with no "=" is sent whole
        // as the field name with an empty value.
        const std::size_t equals = values.TrackerIDField.find('=');
        c.AddField(values.TrackerIDField.substr(0, equals),
                   equals == std::string::npos ? "" : values.TrackerIDField.substr(equals + 1));
    }
    // The login counts as done only when the page offers a log-off link.
    if (!c.Execute(response, false) || !c.PageIs(kPage, "pre=preLogOff")) {
        return btLogin;
    }

    c.StartRequest(kPage, TRequestKind::Get);
    c.AddField("pre", "preSearch");
    c.AddField("pg", "pgList");
    c.AddField("pgBack", "pgSearch");
    c.AddField("search", "1");
    c.AddField("bAlsoSearchClosedBugs", "ON");
    c.AddField("searchFor", BugReportSearchText(values));
    if (!c.Execute(response, false) || !c.PageIs("", "searchFor=")) {
        return btSearch;
    }

    // Either link form in the results means an earlier case exists, so it is edited instead of
    // creating a new one.
    if (!c.PageIs("", "default.asp?pg=pgeditbug") &&
        !c.PageIs("", "default.asp?pgx=EV&amp;ixBug=")) {
        c.Progress(hpSelectProject, 0);
        c.StartRequest(kPage, TRequestKind::Get);
        c.AddField("command", "new");
        c.AddField("pg", "pgEditBug");
        if (!c.Execute(response, false) || !c.PageIs(kPage, "")) {
            return btInsert;
        }
        c.StartRequest(kSubmitPage, TRequestKind::PostMultipart);
        AddCaseInputs(c);
        c.AddField("sTitle", BugReportTitle(values));
        c.AddField("sEvent", values.ExceptionMessage);
        c.AddOptionByText("ixProject", values.Project);
        // The area is chosen by its visible text, "<project>: <category>".
        c.AddOptionByText("ixArea", values.Project + ": " + values.Category);
        // With no assignee given, the person the form already selects is kept.
        if (!values.AssignTo.empty()) {
            c.AddOptionByText("ixPersonAssignedTo", values.AssignTo);
        } else {
            c.AddSelectedField("ixPersonAssignedTo");
        }
        c.AddSelectedField("ixCategory");
        c.AddSelectedField("ixFixFor");
        c.AddField("ixPriority", "1");
        c.AddInputField("sDueDate");
        c.AddInputField("sDueTime");
        c.AddField("hrsCurrEstNew", "");
        c.AddInputField("hrsElapsedNew");
        if (!values.Attachment.empty()) {
            c.AddFile("File1=" + values.Attachment);
        }
        // A successful submit shows a page that offers to resolve the case.
        if (!c.Execute(response, true) || !c.PageIs("", "command=resolve")) {
            return btInsert;
        }
        return btSent;
    }

    // The found case's number, read from the result list after the "ixBug=" link.
    const std::string caseNumber = c.ExtractAfter(kCaseListCell, 5, "ixBug=");
    c.StartRequest(kPage, TRequestKind::Get);
    c.AddField("pg", "pgEditBug");
    c.AddField("command", "edit");
    c.AddField("ixBug", caseNumber);
    // The edit form must carry its OK button, or the case is reported as not modified.
    if (!c.Execute(response, false) || !c.PageIs("", "name=\"OK\"")) {
        return btModify;
    }
    c.StartRequest(kSubmitPage, TRequestKind::PostMultipart);
    // A false answer means the counter is at its limit: the case is left alone and counted as
    // sent.
    if (!c.IncrementTitleCounter("sTitle")) {
        return btSent;
    }
    // A release-notes link means the case is closed, so nothing is posted.
    if (c.PageIs("", "default.asp?pg=pgEditReleaseNotes")) {
        return btClosed;
    }
    AddCaseInputs(c);
    c.AddInputField("sEvent");
    // The edit keeps the case's current selections and values and changes only the raised title.
    for (const char* name :
         {"ixProject", "ixArea", "ixPersonAssignedTo", "ixCategory", "ixFixFor", "ixPriority"}) {
        c.AddSelectedField(name);
    }
    for (const char* name : {"sDueDate", "sDueTime", "hrsCurrEstNew", "hrsElapsedNew"}) {
        c.AddInputField(name);
    }
    if (!c.Execute(response, true) || !c.PageIs("", "command=resolve")) {
        return btModify;
    }
    return btSent;
}

}  // namespace zivovaduv
